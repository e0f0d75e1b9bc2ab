#include "subtitles/vobsub/vobsub_packet.h"

#include "platform/core/log.h"
#include "subtitles/vobsub/vobsub_data_reader.h"
#include "subtitles/vobsub/vobsub_info.h"
#include "subtitles/vobsub/vobsub_picture_store.h"
#include "subtitles/vobsub/vobsub_run_decoder.h"

#include <QFileDevice>
#include <QFileInfo>
#include <QIODevice>
#include <QtEndian>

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

constexpr qsizetype kColours = 5;
// The fifth value of an 8-bit picture: where the data ended before the picture did.
constexpr std::uint8_t kClear = 4;

// The box of the pixels of a `w` x `h` 2-bit bitmap (rows `stride` bytes apart, in groups of
// 32 pixels) whose code is not `clearCode`: its first and last row and column (inclusive);
// first > last when none shows. Each group's pixels that show become one bit each, or-ed
// together per row (does it show) and per column group over the rows.
CNVobSubPacket::Box shownBox(const std::uint8_t* bits, std::ptrdiff_t stride, int w, int h, int clearCode) {
    const int groups = (w + 31) / 32;
    std::array<std::uint64_t, 4096 / 32> columns{};  // display areas are at most 4096 wide
    const std::uint64_t clear = CNVobSubRunDecoder::spread(clearCode);
    const std::uint64_t beyond = w % 32 ? (std::uint64_t(1) << (2 * (w % 32))) - 1 : ~std::uint64_t(0);
    CNVobSubPacket::Box box{w, h, -1, -1};
    for (int y = 0; y < h; ++y) {
        const std::uint8_t* row = bits + stride * y;
        std::uint64_t any = 0;
        auto take = [&](int g, std::uint64_t mask) {
            const std::uint64_t d = CNVobSubRunDecoder::loadGroup(row + g * 8) ^ clear;
            const std::uint64_t shown = (d | (d >> 1)) & mask;
            columns[std::size_t(g)] |= shown;
            any |= shown;
        };
        for (int g = 0; g + 1 < groups; ++g) take(g, 0x5555555555555555u);
        take(groups - 1, 0x5555555555555555u & beyond);
        if (any) {
            box.top = std::min(box.top, y);
            box.bottom = y;
        }
    }
    if (box.top > box.bottom) return box;
    int first = 0;
    while (!columns[std::size_t(first)]) ++first;
    int last = groups - 1;
    while (!columns[std::size_t(last)]) --last;
    box.left = first * 32 + __builtin_ctzll(columns[std::size_t(first)]) / 2;
    box.right = last * 32 + (63 - __builtin_clzll(columns[std::size_t(last)])) / 2;
    return box;
}

// The same box when every colour shows: all the pixels the data reached.
CNVobSubPacket::Box drawnBox(const CNVobSubRunDecoder::Fields& fields, int w, int h) {
    if (!fields.cleared) return {0, 0, w - 1, h - 1};
    const int row = fields.clearedRow;
    const int column = fields.clearedColumn;
    if (row == 0)
        return column > 0 ? CNVobSubPacket::Box{0, 0, column - 1, 0} : CNVobSubPacket::Box{w, h, -1, -1};
    return {0, 0, w - 1, column > 0 ? row : row - 1};
}

}  // namespace

// The colour table of a picture (kColours entries: the four pixel values', then the fully
// transparent one), and in `shows` whether each pixel value's colour shows at all (a fully
// transparent one does not count for the crop box).
QList<QRgb> CNVobSubPacket::_colourTable(const CNVobSubInfo& info, std::array<bool, 4>& shows) const {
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
        shows[i] = color.alpha != 0;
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

// The 8-bit indexed picture of the `cut` of a 2-bit bitmap (rows `stride` apart) whose pixels
// from column `fields.clearedColumn` of row `fields.clearedRow` on were not drawn: those hold
// kClear.
QImage indexedCut(const std::uint8_t* bits, std::ptrdiff_t stride, const CNVobSubPacket::Box& cut,
                  const CNVobSubRunDecoder::Fields& fields, const QList<QRgb>& colours) {
    QImage picture(cut.width(), cut.height(), QImage::Format_Indexed8);
    if (picture.isNull()) return picture;
    picture.setColorTable(colours);
    for (int y = cut.top; y < cut.bottom; ++y) {
        const std::uint8_t* row = bits + stride * y;
        uchar* out = picture.scanLine(y - cut.top);
        for (int x = cut.left; x < cut.right; ++x) {
            const bool drawn = y < fields.clearedRow || (y == fields.clearedRow && x < fields.clearedColumn);
            *out++ = drawn ? uchar((row[x / 4] >> (2 * (x % 4))) & 3) : kClear;
        }
    }
    return picture;
}

}  // namespace

QImage CNVobSubPacket::decodeWithInfo(const CNVobSubInfo& info, CNVobSubPictureStore* store) {
    return decodePicture(info, store).indexed();
}

CNVobSubPicture CNVobSubPacket::decodePicture(const CNVobSubInfo& info, CNVobSubPictureStore* store) {
    const int w = _rect.width();
    const int h = _rect.height();
    if (w <= 0 || h <= 0) return {};
    // The whole display area is drawn into the bitmap at 2 bits a pixel (every pixel of it, so
    // that a reused one never shows what was drawn before, but for those the data did not reach
    // when no code is free for them), then its visible part is copied into the picture.
    const std::ptrdiff_t stride = CNVobSubRunDecoder::strideOf(w);
    CNVobSubPictureStore ownStore;
    CNVobSubPictureStore& memory = store ? *store : ownStore;
    std::uint8_t* const pixels = memory.bitmap(std::size_t(stride) * std::size_t(h));
    if (!pixels) return {};

    std::array<bool, 4> shows{};
    const QList<QRgb> colours = _colourTable(info, shows);
    // Fully transparent colours are all drawn with the first one's code, which then also stands
    // for the pixels the data did not reach.
    int clearCode = CNVobSubPicture::kNoClearCode;
    for (int i = 3; i >= 0; --i)
        if (!shows[std::size_t(i)]) clearCode = i;
    std::array<std::uint8_t, 4> codes{};
    for (std::size_t i = 0; i < 4; ++i) codes[i] = std::uint8_t(shows[i] ? int(i) : clearCode);
    CNVobSubRunDecoder& decoder = memory.decoder();
    decoder.setCodes(codes);
    decoder.setUnit(_data.data(), std::min(_packetsize, int(_data.size())));
    const bool free = clearCode != CNVobSubPicture::kNoClearCode;
    // Field 0 ends where field 1 starts, field 1 where the control sequences start.
    const CNVobSubRunDecoder::Fields fields =
        decoder.draw(pixels, stride, w, h, {_offset[0] * 2, _offset[1] * 2}, {_offset[1] * 2, _datasize * 2},
                     free ? clearCode : -1);
    _plane = std::uint16_t(fields.plane);
    _aligned = (fields.position[std::size_t(fields.plane)] & 1) == 0;
    _offset = {std::uint16_t(fields.position[0] >> 1), std::uint16_t(fields.position[1] >> 1)};

    const Box shown = free ? shownBox(pixels, stride, w, h, clearCode) : drawnBox(fields, w, h);
    const Box cut = cutOf(shown, w, h, &_crop);
    _rect = Box{_rect.left + cut.left, _rect.top + cut.top, _rect.left + cut.right, _rect.top + cut.bottom};
    if (fields.cleared && !free) {
        // Four colours that show and pixels the data did not reach: five values, kept at 8 bits.
        const QImage picture = indexedCut(pixels, stride, cut, fields, colours);
        return picture.isNull() ? CNVobSubPicture() : CNVobSubPicture(picture);
    }
    const int rowBytes = CNVobSubPicture::strideOf(cut.width());
    const std::size_t bytes = std::size_t(rowBytes) * std::size_t(cut.height()) + 8;  // copyRows' overrun
    std::shared_ptr<std::uint8_t> bits =
        store ? store->pixels(bytes)
              : std::shared_ptr<std::uint8_t>(new (std::nothrow) std::uint8_t[bytes],
                                              std::default_delete<std::uint8_t[]>());
    if (!bits) return {};
    CNVobSubRunDecoder::copyRows(pixels + stride * cut.top, stride, cut.left, cut.width(), cut.height(),
                                 bits.get(), rowBytes);
    return CNVobSubPicture(std::move(bits), cut.width(), cut.height(), rowBytes, colours, clearCode);
}
