#include "subtitles/vobsub/vobsub_packet.h"

#include "platform/core/log.h"
#include "subtitles/vobsub/vobsub_data_reader.h"
#include "subtitles/vobsub/vobsub_info.h"
#include "subtitles/vobsub/vobsub_picture_store.h"

#include <QFileDevice>
#include <QFileInfo>
#include <QIODevice>
#include <QtEndian>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include <algorithm>
#include <cstring>
#include <limits>
#include <new>
#include <utility>
#include <vector>

namespace {

const QString kClassName = QStringLiteral("CNVobSubPacket");

// Offset of the PES header data length in a block; the data follows it, then the substream.
constexpr int kHeaderLengthAt = 22;

void warnParameterBlock() {
    platform::log(QStringLiteral("WARNING: %1: Wrong subpicture parameter block ending\n").arg(kClassName));
}

QString describe(QIODevice* file) {
    if (auto* f = qobject_cast<QFileDevice*>(file))
        return QFileInfo(f->fileName().isEmpty() ? f->objectName() : f->fileName()).fileName();
    return QString::fromLatin1(file->metaObject()->className());
}

// Offset of the PES packet length in a block, and of the first byte it counts.
constexpr int kPacketLengthAt = 18;
constexpr int kPacketStart = 20;
// Blocks of other substreams skipped while looking for a subpicture's next piece when the
// language's next subpicture is not known: beyond this many, the piece is taken as missing (the
// data file or the index is damaged).
constexpr int kMaxSkippedBlocks = 64;

bool isPackHeader(const std::uint8_t* bytes) {
    return bytes[0] == 0 && bytes[1] == 0 && bytes[2] == 1 && bytes[3] == 0xBA;
}

// Where the payload of a block of `got` bytes ends, and where the next block starts (relative
// to this one). A standard pack fills its 2048 bytes (its packet, then padding). A PES packet
// that ends earlier gives only its own bytes, whatever follows it: the next pack header right
// there (packs written without padding), or a padding stream and 0xFF stuffing bytes before it;
// the next pack then starts at that header. Without one inside the block (the padding reaches
// its end), the next block starts 2048 bytes on, as in a standard file.
struct BlockBounds {
    int payloadEnd;
    qint64 next;
};

bool isPaddingStart(const std::uint8_t* bytes) {
    return bytes[0] == 0 && bytes[1] == 0 && bytes[2] == 1 && bytes[3] == 0xBE;
}

// The position of the next pack header from `at` on, past padding packets and stuffing bytes;
// -1 when something else comes first or the block ends before one.
qint64 nextPackAfter(const std::uint8_t* block, qint64 got, qint64 at) {
    while (at + 4 <= got) {
        if (isPackHeader(block + at)) return at;
        if (isPaddingStart(block + at)) {
            if (at + 6 > got) return -1;
            at += 6 + ((block[at + 4] << 8) | block[at + 5]);
        } else if (block[at] == 0xFF) {
            ++at;
        } else {
            return -1;
        }
    }
    return -1;
}

BlockBounds boundsOf(const std::uint8_t* block, qint64 got, int headerLength) {
    BlockBounds bounds{int(got), CNVobSubPacket::kBlockSize};
    if (got < kPacketStart) return bounds;
    const int end = kPacketStart + ((block[kPacketLengthAt] << 8) | block[kPacketLengthAt + 1]);
    // A length that does not even cover the packet's own header says nothing.
    if (end < 24 + headerLength || end >= got) return bounds;
    bounds.payloadEnd = end;
    const qint64 next = nextPackAfter(block, got, end);
    if (next > 0) bounds.next = next;
    return bounds;
}

}  // namespace

std::unique_ptr<CNVobSubPacket> CNVobSubPacket::packetWithFile(QIODevice* file, const CNVobSubPos& pos,
                                                               int idx, std::uint64_t limit) {
    if (!file) return nullptr;
    CNVobSubDataReader reader(file, kBlockSize);
    return packetWithReader(reader, pos, idx, limit);
}

std::unique_ptr<CNVobSubPacket> CNVobSubPacket::packetWithReader(CNVobSubDataReader& reader,
                                                                 const CNVobSubPos& pos, int idx,
                                                                 std::uint64_t limit) {
    std::unique_ptr<CNVobSubPacket> packet(new CNVobSubPacket);
    if (!packet->_readPacketFromFile(reader, pos, idx, limit)) return nullptr;
    return packet;
}

bool CNVobSubPacket::_readPacketFromFile(CNVobSubDataReader& reader, const CNVobSubPos& pos, int idx,
                                         std::uint64_t limit) {
    if (!reader.device()) return false;
    const std::uint8_t* block = nullptr;
    qint64 got = -1;
    const bool seekable = pos._pos <= std::uint64_t(std::numeric_limits<qint64>::max());
    if (seekable) got = reader.read(qint64(pos._pos), kBlockSize, &block);
    if (got <= 0) {
        CN_ERROR(QStringLiteral("%1: Unable to read data from file %2")
                     .arg(kClassName, describe(reader.device())));
        return false;
    }
    if (got <= kHeaderLengthAt + 1) return false;
    int h = block[kHeaderLengthAt];

    // The first block's substream is only checked when it does not look like a pack at all.
    const bool packStart =
        block[0] == 0 && block[1] == 0 && block[2] == 1 && (block[3] == 0xBA || block[3] == 0xBD);
    if (!packStart && !(block[21] & 0x80) && (block[23] >> 4) != 2) {
        if (23 + h >= got) return false;
        const int s = block[23 + h];
        if ((s & 0xE0) != 0x20 || (s & 0x1F) != idx) return false;
    }
    if (28 + h > got) return false;
    _packetsize = (block[24 + h] << 8) | block[25 + h];
    _datasize = (block[26 + h] << 8) | block[27 + h];
    if (_packetsize <= 0 || _datasize <= 0) return false;

    _data.clear();
    _data.reserve(std::size_t(_packetsize));
    qint64 blockAt = qint64(pos._pos);
    BlockBounds bounds = boundsOf(block, got, h);
    int remaining = _packetsize;
    int collected = 0;
    while (collected < _packetsize) {
        const int available = bounds.payloadEnd - (24 + h);
        if (available <= 0) return false;
        const int n = std::min(remaining, available);
        _data.insert(_data.end(), block + 24 + h, block + 24 + h + n);
        if (remaining > n) {
            // The next block of this language; blocks of other substreams are skipped, but
            // never up to the language's next subpicture (nor, when that is not known, beyond
            // a few dozen blocks), so that a damaged file costs time in proportion to its size.
            const bool bounded = limit != ~std::uint64_t(0);
            for (int skipped = 0;; ++skipped) {
                blockAt += bounds.next;
                if (std::uint64_t(blockAt) >= limit || (!bounded && skipped > kMaxSkippedBlocks))
                    return false;
                got = reader.read(blockAt, kBlockSize, &block);
                if (got <= kHeaderLengthAt) return false;
                const int hh = block[kHeaderLengthAt];
                bounds = boundsOf(block, got, hh);
                if (23 + hh < got && block[23 + hh] == 0x20 + idx) {
                    h = hh;
                    break;
                }
            }
        }
        collected += n;
        remaining -= n;
    }
    if (collected != _packetsize || remaining != 0) return false;
    return _fillPacketInfo();
}

bool CNVobSubPacket::_fillPacketInfo() {
    if (_data.empty()) return false;
    const int size = std::min(_packetsize, int(_data.size()));
    int cur = _datasize;
    // The first sequence must leave room for its header and a command inside the unit.
    if (cur >= size - 4) {
        warnParameterBlock();
        return false;
    }
    bool ok = true;
    Colours colours;
    int next = 0;
    for (;;) {
        next = (_data[std::size_t(cur) + 2] << 8) | _data[std::size_t(cur) + 3];
        const int end = _readSequence(cur, size, colours, &ok);
        // A sequence pointing to itself or backwards is the last; so is one pointing too far.
        if (next < end || size <= end || next >= size - 4) break;
        cur = next;
    }
    if (next > size - 4) {
        warnParameterBlock();
        ok = false;
    }
    for (int i = 0; i < 4; ++i)
        _pal[std::size_t(i)] = std::uint8_t(((colours.palette >> (4 * i)) & 0x0F) |
                                            (((colours.contrast >> (4 * i)) & 0x0F) << 4));
    return ok;
}

int CNVobSubPacket::_readSequence(int cur, int size, Colours& colours, bool* ok) {
    const int date = (_data[std::size_t(cur)] << 8) | _data[std::size_t(cur) + 1];
    int i = cur + 4;
    for (;;) {
        // No command may reach past the unit (nor its code byte lie beyond it).
        const int code = i < size ? _data[std::size_t(i)] : 0;
        const int arguments = (code == 3 || code == 4) ? 2 : code == 5 ? 6 : code == 6 ? 4 : 0;
        if (i >= size || i + arguments >= size) {
            warnParameterBlock();
            *ok = false;
            return i;
        }
        if (code > 6) return i + 1;  // the end of the sequence (0xFF) or an unknown command
        _readCommand(code, _data.data() + i + 1, date, colours);
        i += 1 + arguments;
    }
}

void CNVobSubPacket::_readCommand(int code, const std::uint8_t* a, int date, Colours& colours) {
    switch (code) {
        case 0:
            _forced = true;
            break;
        case 1:
            _forced = false;
            break;
        case 2:
            _displayTime = date * 1024 / 90;
            break;
        case 3:
            colours.palette = (a[0] << 8) | a[1];
            break;
        case 4:
            colours.contrast = (a[0] << 8) | a[1];
            break;
        case 5:
            _rect.left = (a[0] << 4) | (a[1] >> 4);
            _rect.right = (((a[1] & 0x0F) << 8) | a[2]) + 1;
            _rect.top = (a[3] << 4) | (a[4] >> 4);
            _rect.bottom = (((a[4] & 0x0F) << 8) | a[5]) + 1;
            break;
        case 6:
            _offset[0] = std::uint16_t((a[0] << 8) | a[1]);
            _offset[1] = std::uint16_t((a[2] << 8) | a[3]);
            break;
        default:
            break;
    }
}

namespace {

// The indexes of a picture: a pixel whose colour shows holds its pixel value 0..3; every other
// pixel (a fully transparent colour, or where the data ends early) holds kClear, the fully
// transparent colour, so that a pixel shows exactly when bit 2 of its index is clear.
constexpr std::uint8_t kClear = 4;
constexpr qsizetype kColours = 5;

// By the first six bits of a run-length code: its length in bits (16 when they are all zero,
// 12 below 0x4, 8 below 0x10, else 4: a value of 0x4 or more after one nibble, 0x10 after two,
// 0x40 after three), and the shift that leaves its value of the 16 bits that start with it.
constexpr std::array<std::uint8_t, 64> kCodeBits = [] {
    std::array<std::uint8_t, 64> bits{};
    for (int i = 0; i < 64; ++i) bits[std::size_t(i)] = i >= 16 ? 4 : i >= 4 ? 8 : i >= 1 ? 12 : 16;
    return bits;
}();
constexpr std::array<std::uint8_t, 64> kCodeShifts = [] {
    std::array<std::uint8_t, 64> shifts{};
    for (int i = 0; i < 64; ++i) shifts[std::size_t(i)] = std::uint8_t(16 - kCodeBits[std::size_t(i)]);
    return shifts;
}();

}  // namespace

// The decoder reads and draws with local copies of the packet's state (stores into the
// bitmap would otherwise make the compiler read the packet's fields again after each run). It
// draws into a bitmap whose rows have room for a short run's store past their end, the visible
// box of which is then copied into the picture. The two fields are independent streams of
// codes: a line of each is drawn at once, one code of one, then one of the other, so that the
// processor works on both chains of codes side by side.
struct CNVobSubPacket::Decoder {
    // Runs this short are drawn as one fixed-size store of this many pixels. Runs are not cut
    // at the line's end by these stores (the pixels drawn past a run are drawn over by the runs
    // that follow; those past the line's end lie in the row's spare bytes, never in the next
    // row, which may be being drawn at the same time); longer runs are cut there. What the
    // data does not reach is cleared at the end.
    static constexpr int kShortRun = 16;
    const std::uint8_t* data = nullptr;
    int limit = 0;  // bytes of the unit that may be read
    // The index drawn for each pixel value, as a short run.
    const std::uint8_t (*runs)[kShortRun] = nullptr;

    // The bytes between rows of a `width`-pixel bitmap: whole 32-bit words, with room for a
    // short run's store starting at the last pixel.
    static std::ptrdiff_t strideOf(int width) { return (std::ptrdiff_t(width) + kShortRun - 1 + 3) / 4 * 4; }

    // The run-length code at nibble position `at` (counted from the unit's start; 1 to 4
    // nibbles: a value of 0x4 or more after one nibble, 0x10 after two, 0x40 after three), read
    // a nibble at a time: its value, -1 when the unit ends inside it, and its nibbles.
    struct Code {
        int value;
        int nibbles;
    };
    Code _code(int at) const {
        int value = 0;
        int count = 0;
        do {
            const int byte = (at + count) >> 1;
            if (byte >= limit) return {-1, count};
            value = (value << 4) | (((at + count) & 1) ? data[byte] & 0x0F : data[byte] >> 4);
            ++count;
        } while (count < 4 && value < (count == 1 ? 0x4 : count == 2 ? 0x10 : 0x40));
        return {value, count};
    }

    // Draws the run of code `value`, or with `fill` the rest of the line, at `x` (below w) of
    // `line` (w pixels) with `pens`: the position after it (w or more when the line is full).
    [[gnu::always_inline]] static int _drawPixelsTo(std::uint8_t* line, int x, int w, int value, bool fill,
                                                    const std::uint8_t (*pens)[kShortRun]) {
        const std::uint8_t* const run = pens[value & 3];
        if (fill) {
            std::memset(line + x, run[0], std::size_t(w - x));
            return w;
        }
        const int length = value >> 2;
        if (length <= kShortRun) {
            std::memcpy(line + x, run, kShortRun);
        } else {
            std::memset(line + x, run[0], std::size_t(std::min(length, w - x)));
        }
        return x + length;
    }

    // One line being drawn: its field's reader (in bits from the unit's start, and the bits of
    // the last read of 8 bytes not taken yet) and its pixels.
    struct Pen {
        std::uint8_t* line;
        int x;
        int end;   // the field's end, in nibbles
        int bit;   // the reader's position
        int last;  // the last position a code read from `word` may start at; below bit: read again
        std::uint64_t word;
        int at() const { return bit >> 2; }  // in nibbles
    };
    static Pen penAt(std::uint8_t* line, int at, int end) { return Pen{line, 0, end, at * 4, at * 4 - 1, 0}; }
    enum Step { kGoOn, kLineDone, kDataEnded };

    // Draws the next code of `p`'s line: whether the line goes on, is full, or its field's data
    // ended (or ran past the unit) first.
    // (`bytes`, `size` and `pens` are the decoder's, passed as values: read from the decoder,
    // they would be read again after every store of pixels, which might have changed them as
    // far as the compiler knows.)
    [[gnu::always_inline]] Step _step(Pen& p, int w, const std::uint8_t* bytes, int size,
                                      const std::uint8_t (*pens)[kShortRun]) const {
        if (p.bit > p.last) {
            // The bits of one read of 8 bytes that lie before the field's end (60 from an odd
            // nibble): codes are taken from it while a whole one (16 bits at most) fits.
            const int at = p.at();
            const int inField = std::min(60 - (at & 1) * 4, (p.end - at) * 4);
            if ((at >> 1) + 8 > size || inField < 16) {
                // Near the unit's or the field's end: one code, a nibble at a time.
                const Code code = at < p.end ? _code(at) : Code{-1, 0};
                if (code.value < 0) return kDataEnded;
                p.bit = (at + code.nibbles) * 4;
                p.last = p.bit - 1;
                p.x =
                    _drawPixelsTo(p.line, p.x, w, code.value, code.nibbles == 4 && code.value < 0x100, pens);
                return p.x >= w ? kLineDone : kGoOn;
            }
            p.word = qFromBigEndian<std::uint64_t>(bytes + (at >> 1)) << ((at & 1) * 4);
            p.last = p.bit + inField - 16;
        }
        const auto next = std::uint32_t(p.word >> 48);
        const int length = kCodeBits[next >> 10];
        const int value = int(next >> kCodeShifts[next >> 10]);
        p.word <<= length;
        p.bit += length;
        if (length >= 12) {
            // Runs of 16 pixels or more, and (four nibbles below 0x100) line ends.
            p.x = _drawPixelsTo(p.line, p.x, w, value, next < 0x100, pens);
        } else {
            // Runs of 1 to 15 pixels: one short store.
            std::memcpy(p.line + p.x, pens[value & 3], kShortRun);
            p.x += value >> 2;
        }
        return p.x >= w ? kLineDone : kGoOn;
    }

    // Draws the lines of `a` and `b` (of the two fields) to their ends, side by side: how each
    // ended. (Functions of their own, on copies: the pens' values then stay in registers.)
    [[gnu::noinline]] std::pair<Step, Step> _drawTwoLines(Pen& a, Pen& b, int w) const {
        const std::uint8_t* const bytes = data;
        const int size = limit;
        const std::uint8_t(*const pens)[kShortRun] = runs;
        Pen pa = a;
        Pen pb = b;
        Step ra;
        Step rb;
        for (;;) {
            ra = _step(pa, w, bytes, size, pens);
            if (ra != kGoOn) {
                do rb = _step(pb, w, bytes, size, pens);
                while (rb == kGoOn);
                break;
            }
            rb = _step(pb, w, bytes, size, pens);
            if (rb != kGoOn) {
                do ra = _step(pa, w, bytes, size, pens);
                while (ra == kGoOn);
                break;
            }
        }
        a = pa;
        b = pb;
        return {ra, rb};
    }
    [[gnu::noinline]] Step _drawLine(Pen& a, int w) const {
        const std::uint8_t* const bytes = data;
        const int size = limit;
        const std::uint8_t(*const pens)[kShortRun] = runs;
        Pen pa = a;
        Step r;
        do r = _step(pa, w, bytes, size, pens);
        while (r == kGoOn);
        a = pa;
        return r;
    }

    // Where the readers of the two fields stand when drawing ends (in nibbles from the unit's
    // start), and the field whose turn it was.
    struct Fields {
        std::array<int, 2> position;
        int plane;
        bool cleared;  // the data ended before the last line: the rest was cleared
    };

    // Draws the `h` lines of a `w`-pixel display area into `pixels` (rows `stride` apart), the
    // fields' data starting at `starts` and ending at `ends` (in nibbles). Lines alternate
    // between the fields (even lines from field 0, odd ones from field 1); drawing ends when
    // the field whose turn it is has no data left, or past the last line. Each line drawn ends
    // where its field's next line starts (on a byte); what the data did not reach (and what a
    // line drawn beside one whose field ran out drew) is cleared.
    Fields drawFields(std::uint8_t* pixels, std::ptrdiff_t stride, int w, int h, std::array<int, 2> starts,
                      std::array<int, 2> ends) const {
        Fields f{starts, 0, false};
        int x = 0;
        int y = 0;
        auto lineDrawn = [&](const Pen& pen, Step step) {
            if (step == kDataEnded) {
                x = pen.x;
                return false;
            }
            const int at = pen.at();
            f.position[std::size_t(f.plane)] = at + (at & 1);
            ++y;
            f.plane = 1 - f.plane;
            x = 0;
            return true;
        };
        while (y < h) {
            const auto other = std::size_t(1 - f.plane);
            Pen first =
                penAt(pixels + stride * y, f.position[std::size_t(f.plane)], ends[std::size_t(f.plane)]);
            if (y + 1 == h) {
                const Step step = _drawLine(first, w);
                if (!lineDrawn(first, step)) break;
                continue;
            }
            Pen second = penAt(pixels + stride * (y + 1), f.position[other], ends[other]);
            const auto [firstStep, secondStep] = _drawTwoLines(first, second, w);
            if (!lineDrawn(first, firstStep) || !lineDrawn(second, secondStep)) break;
        }
        f.cleared = y < h;
        if (f.cleared) std::fill(pixels + stride * y + x, pixels + stride * h, kClear);
        return f;
    }
};

namespace {

// Sixteen indexes at once (the compilers make one vector register of them).
typedef std::uint8_t Indexes16 __attribute__((vector_size(16)));
typedef std::uint64_t Halves16 __attribute__((vector_size(16)));

// The box of the pixels that show among `w` x `h` pixels (rows `stride` bytes apart, each
// readable up to 16 bytes past its last whole group of 16 pixels): its first and last row and
// column (inclusive); first > last when none shows. One pass over the rows, their indexes and-ed
// together sixteen at a time (the bytes past a row's end counted as clear): bit 2 of a row's (or
// a column's) stays set only when none of its pixels shows. (Rows where nothing shows leave the
// columns as they are.)
CNVobSubPacket::Box shownBox(const std::uint8_t* pixels, std::ptrdiff_t stride, int w, int h) {
    const int groups = (w + 15) / 16;
    std::vector<std::uint8_t> columns(std::size_t(groups) * 16, kClear);
    Indexes16 beyond{};  // all ones in the lanes of the last group that lie past the row's end
    for (int i = w - (groups - 1) * 16; i < 16; ++i) beyond[i] = 0xFF;
    CNVobSubPacket::Box box{w, h, -1, -1};
    for (int y = 0; y < h; ++y) {
        const std::uint8_t* row = pixels + stride * y;
        Indexes16 all = ~Indexes16{};
        for (int g = 0; g < groups; ++g) {
            Indexes16 these;
            Indexes16 those;
            std::memcpy(&these, columns.data() + g * 16, 16);
            std::memcpy(&those, row + g * 16, 16);
            if (g == groups - 1) those |= beyond;
            all &= those;
            these &= those;
            std::memcpy(columns.data() + g * 16, &these, 16);
        }
        const auto halves = Halves16(all);
        const std::uint64_t shown = ~(halves[0] & halves[1]);  // bit 2 of a byte set where a pixel shows
        if (shown & 0x0404040404040404u) {
            box.top = std::min(box.top, y);
            box.bottom = y;
        }
    }
    if (box.top > box.bottom) return box;
    int first = 0;
    while (first < w && (columns[std::size_t(first)] & kClear)) ++first;
    int last = w - 1;
    while (last > first && (columns[std::size_t(last)] & kClear)) --last;
    box.left = first;
    box.right = last;
    return box;
}

}  // namespace

// The colour table of a picture (kColours entries: the four pixel values', then the fully
// transparent one), and in `runs` the index each pixel value is drawn with: its own, or kClear
// for a fully transparent colour (which does not count for the crop box).
QList<QRgb> CNVobSubPacket::_colourTable(const CNVobSubInfo& info, std::uint8_t (*runs)[16]) const {
    QList<QRgb> colours(kColours, 0);
    for (std::size_t i = 0; i < 4; ++i) {
        CNVobSubColor color;
        if (info.hasCustomPalette()) {
            color = info.customPalette()[i];
        } else {
            color = info.originalPalette()[_pal[i] & 0x0F];
            color.alpha = std::uint8_t((_pal[i] >> 4) * 17);
        }
        colours[qsizetype(i)] = info.paletteColor(color);
        std::memset(runs[i], color.alpha != 0 ? int(i) : kClear, 16);
    }
    return colours;
}

namespace {

// The part of a `w` x `h` display area a picture keeps: the box of its visible pixels (one past
// their last row and column), or the whole area when they lie on one row or column, or nowhere.
// `*crop` is the box as the packet reports it.
CNVobSubPacket::Box cutOf(const CNVobSubPacket::Box& shown, int w, int h, CNVobSubPacket::Box* crop) {
    *crop = shown.top <= shown.bottom ? shown : CNVobSubPacket::Box{w, h, 0, 0};
    if (crop->left >= crop->right || crop->top >= crop->bottom) return {0, 0, w, h};
    crop->right = std::min(crop->right + 1, w);
    crop->bottom = std::min(crop->bottom + 1, h);
    crop->left = std::max(crop->left, 0);
    crop->top = std::max(crop->top, 0);
    return *crop;
}

}  // namespace

namespace {

// The code a 2-bit picture gives its transparent pixels: that of a fully transparent colour
// (whose own pixels are drawn as kClear, so the code is free), or kNoClearCode when every
// colour shows.
int clearCodeOf(const std::uint8_t (*runs)[16]) {
    for (int i = 0; i < 4; ++i)
        if (runs[i][0] == kClear) return i;
    return CNVobSubPicture::kNoClearCode;
}

#if defined(__SSE2__)
// Sixteen pixels (values 0..3 or kClear) of `at`, the first `n` of them, with kClear as
// `codes`, folded into the low byte of each 32-bit lane: pairs of bytes, then pairs of nibbles,
// are or-ed together. The pixels past the n-th count as value 0 (no bits).
inline __m128i packedLanes(const std::uint8_t* at, __m128i codes, int n = 16) {
    __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(at));
    if (n < 16) {
        const __m128i lanes = _mm_setr_epi8(0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15);
        v = _mm_and_si128(v, _mm_cmpgt_epi8(_mm_set1_epi8(char(n)), lanes));
    }
    const __m128i clear = _mm_cmpeq_epi8(v, _mm_set1_epi8(char(kClear)));
    __m128i t = _mm_or_si128(_mm_and_si128(v, _mm_set1_epi8(3)), _mm_and_si128(clear, codes));
    t = _mm_and_si128(_mm_or_si128(t, _mm_srli_epi16(t, 6)), _mm_set1_epi16(0x000F));
    return _mm_and_si128(_mm_or_si128(t, _mm_srli_epi32(t, 12)), _mm_set1_epi32(0xFF));
}
#endif

// Packs `w` x `h` pixels of `from` (rows `stride` apart, values 0..3 or kClear, each row
// readable 15 bytes past its end) four to a byte into `to` (rows `toStride` apart, the last
// one writable 4 bytes past its end), kClear becoming `clearCode`, the bits past a row's end
// zero. Rows are packed in order, 64 pixels at a time, then 16 (what a group writes past its
// row's end the next row overwrites).
void packRows(const std::uint8_t* from, std::ptrdiff_t stride, int w, int h, int clearCode, std::uint8_t* to,
              int toStride) {
    const auto code = std::uint8_t(clearCode & 3);
#if defined(__SSE2__)
    const __m128i codes = _mm_set1_epi8(char(code));
    for (int y = 0; y < h; ++y) {
        const std::uint8_t* row = from + stride * y;
        std::uint8_t* out = to + std::ptrdiff_t(toStride) * y;
        int x = 0;
        for (; x + 64 <= w; x += 64) {
            const __m128i low =
                _mm_packs_epi32(packedLanes(row + x, codes), packedLanes(row + x + 16, codes));
            const __m128i high =
                _mm_packs_epi32(packedLanes(row + x + 32, codes), packedLanes(row + x + 48, codes));
            _mm_storeu_si128(reinterpret_cast<__m128i*>(out + x / 4), _mm_packus_epi16(low, high));
        }
        for (; x < w; x += 16) {
            const __m128i lanes = packedLanes(row + x, codes, std::min(16, w - x));
            const __m128i zero = _mm_setzero_si128();
            const int packed = _mm_cvtsi128_si32(_mm_packus_epi16(_mm_packs_epi32(lanes, zero), zero));
            std::memcpy(out + x / 4, &packed, 4);
        }
    }
#else
    for (int y = 0; y < h; ++y) {
        const std::uint8_t* row = from + stride * y;
        std::uint8_t* out = to + std::ptrdiff_t(toStride) * y;
        std::memset(out, 0, std::size_t(toStride));
        for (int x = 0; x < w; ++x) {
            const std::uint8_t value = row[x] == kClear ? code : std::uint8_t(row[x] & 3);
            out[x / 4] = std::uint8_t(out[x / 4] | (value << (2 * (x % 4))));
        }
    }
#endif
}

}  // namespace

QImage CNVobSubPacket::decodeWithInfo(const CNVobSubInfo& info, CNVobSubPictureStore* store) {
    return decodePicture(info, store).indexed();
}

CNVobSubPicture CNVobSubPacket::decodePicture(const CNVobSubInfo& info, CNVobSubPictureStore* store) {
    const int w = _rect.width();
    const int h = _rect.height();
    if (w <= 0 || h <= 0) return {};
    // The whole display area is drawn into the bitmap (every pixel of it, so that a reused one
    // never shows what was drawn before), then its visible part is packed into the picture.
    const std::ptrdiff_t stride = Decoder::strideOf(w);
    CNVobSubPictureStore ownStore;
    CNVobSubPictureStore& memory = store ? *store : ownStore;
    std::uint8_t* const pixels = memory.bitmap(std::size_t(stride) * std::size_t(h));
    if (!pixels) return {};

    static_assert(Decoder::kShortRun == 16);
    alignas(16) std::uint8_t runs[4][Decoder::kShortRun];
    const QList<QRgb> colours = _colourTable(info, runs);
    Decoder d;
    d.runs = runs;
    d.data = _data.data();
    d.limit = std::min(_packetsize, int(_data.size()));
    // Field 0 ends where field 1 starts, field 1 where the control sequences start.
    const Decoder::Fields fields =
        d.drawFields(pixels, stride, w, h, {_offset[0] * 2, _offset[1] * 2}, {_offset[1] * 2, _datasize * 2});
    _plane = std::uint16_t(fields.plane);
    _aligned = (fields.position[std::size_t(fields.plane)] & 1) == 0;
    _offset = {std::uint16_t(fields.position[0] >> 1), std::uint16_t(fields.position[1] >> 1)};

    const Box cut = cutOf(shownBox(pixels, stride, w, h), w, h, &_crop);
    const std::uint8_t* const from = pixels + stride * cut.top + cut.left;
    _rect = Box{_rect.left + cut.left, _rect.top + cut.top, _rect.left + cut.right, _rect.top + cut.bottom};
    const int clearCode = clearCodeOf(runs);
    if (fields.cleared && clearCode == CNVobSubPicture::kNoClearCode) {
        // Four colours that show and pixels the data did not reach: five values, kept at 8 bits.
        QImage picture(cut.width(), cut.height(), QImage::Format_Indexed8);
        if (picture.isNull()) return {};
        picture.setColorTable(colours);
        for (int row = 0; row < cut.height(); ++row)
            std::memcpy(picture.scanLine(row), from + stride * row, std::size_t(cut.width()));
        return CNVobSubPicture(picture);
    }
    const int rowBytes = CNVobSubPicture::strideOf(cut.width());
    const std::size_t bytes = std::size_t(rowBytes) * std::size_t(cut.height()) + 4;  // packRows' overrun
    std::shared_ptr<std::uint8_t> bits =
        store ? store->pixels(bytes)
              : std::shared_ptr<std::uint8_t>(new (std::nothrow) std::uint8_t[bytes],
                                              std::default_delete<std::uint8_t[]>());
    if (!bits) return {};
    packRows(from, stride, cut.width(), cut.height(), clearCode, bits.get(), rowBytes);
    return CNVobSubPicture(std::move(bits), cut.width(), cut.height(), rowBytes, colours, clearCode);
}
