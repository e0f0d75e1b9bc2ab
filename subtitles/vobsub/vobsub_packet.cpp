#include "subtitles/vobsub/vobsub_packet.h"

#include "platform/log.h"
#include "subtitles/vobsub/vobsub_info.h"

#include <QFileDevice>
#include <QFileInfo>
#include <QIODevice>

#include <algorithm>
#include <cstring>
#include <limits>

namespace {

const QString kClassName = QStringLiteral("CNVobSubPacket");

// Offset of the PES header data length in a block; the data follows it, then the substream.
constexpr int kHeaderLengthAt = 22;

void warnParameterBlock() {
    platform::log(QStringLiteral("WARNING: %1: Wrong subpicture parameter block ending\n").arg(kClassName));
}

QString describe(QIODevice* file) {
    if (auto* f = qobject_cast<QFileDevice*>(file)) return QFileInfo(f->fileName()).fileName();
    return QString::fromLatin1(file->metaObject()->className());
}

// Reads up to one block; the number of bytes got (less at the end of the file), -1 on error.
qint64 readBlock(QIODevice* file, std::uint8_t* block) {
    qint64 got = 0;
    while (got < CNVobSubPacket::kBlockSize) {
        const qint64 n = file->read(reinterpret_cast<char*>(block) + got, CNVobSubPacket::kBlockSize - got);
        if (n < 0) return got > 0 ? got : -1;
        if (n == 0) break;
        got += n;
    }
    return got;
}

}  // namespace

std::unique_ptr<CNVobSubPacket> CNVobSubPacket::packetWithFile(QIODevice* file, const CNVobSubPos& pos,
                                                               int idx) {
    std::unique_ptr<CNVobSubPacket> packet(new CNVobSubPacket);
    packet->_data.reserve(kBlockSize);
    if (!packet->_readPacketFromFile(file, pos, idx)) return nullptr;
    return packet;
}

bool CNVobSubPacket::_readPacketFromFile(QIODevice* file, const CNVobSubPos& pos, int idx) {
    if (!file) return false;
    std::uint8_t block[kBlockSize];
    qint64 got = -1;
    if (pos._pos <= std::uint64_t(std::numeric_limits<qint64>::max()) && file->seek(qint64(pos._pos)))
        got = readBlock(file, block);
    if (got <= 0) {
        CN_ERROR(QStringLiteral("%1: Unable to read data from file %2").arg(kClassName, describe(file)));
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
    int remaining = _packetsize;
    int collected = 0;
    while (collected < _packetsize) {
        const int available = int(got) - (24 + h);
        if (available <= 0) return false;
        const int n = std::min(remaining, available);
        _data.insert(_data.end(), block + 24 + h, block + 24 + h + n);
        if (remaining > n) {
            // The next block of this language; blocks of other substreams are skipped.
            for (;;) {
                got = readBlock(file, block);
                if (got <= kHeaderLengthAt) return false;
                const int hh = block[kHeaderLengthAt];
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
    auto u16 = [this](int at) { return (_data[std::size_t(at)] << 8) | _data[std::size_t(at) + 1]; };

    int cur = _datasize;
    // The first sequence must leave room for its header and a command inside the unit.
    if (cur >= size - 4) {
        warnParameterBlock();
        return false;
    }
    bool ok = true;
    int colours = 0;
    int contrast = 0;
    int next = 0;
    for (;;) {
        next = u16(cur + 2);
        const int date = u16(cur);
        int i = cur + 4;
        int end = i;
        for (;;) {
            // No command may reach past the unit (nor its code byte lie beyond it).
            const int code = i < size ? _data[std::size_t(i)] : 0;
            const int arguments = (code == 3 || code == 4) ? 2 : code == 5 ? 6 : code == 6 ? 4 : 0;
            if (i >= size || i + arguments >= size) {
                warnParameterBlock();
                ok = false;
                end = i;
                break;
            }
            if (code > 6) {
                end = i + 1;
                break;
            }
            const std::uint8_t* a = _data.data() + i + 1;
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
                    colours = (a[0] << 8) | a[1];
                    break;
                case 4:
                    contrast = (a[0] << 8) | a[1];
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
            i += 1 + arguments;
        }
        // A sequence pointing to itself or backwards is the last; so is one pointing too far.
        if (next < end || size <= end || next >= size - 4) break;
        cur = next;
    }
    if (next > size - 4) {
        warnParameterBlock();
        ok = false;
    }
    for (int i = 0; i < 4; ++i)
        _pal[std::size_t(i)] =
            std::uint8_t(((colours >> (4 * i)) & 0x0F) | (((contrast >> (4 * i)) & 0x0F) << 4));
    return ok;
}

int CNVobSubPacket::_nibble() {
    const int at = _offset[_plane];
    if (at >= _packetsize || at >= int(_data.size())) return -1;
    const std::uint8_t byte = _data[std::size_t(at)];
    if (_aligned) {
        _aligned = false;
        return byte >> 4;
    }
    ++_offset[_plane];
    _aligned = true;
    return byte & 0x0F;
}

void CNVobSubPacket::_drawPixelsTo(QImage& bitmap, int x, int y, int length, const Pen& pen) {
    const int w = bitmap.width();
    if (length <= 0 || x + length < 0 || x >= w || y < 0 || y >= bitmap.height()) return;
    if (x < 0) x = 0;
    if (x + length > w) length = w - x;
    if (pen.visible) {
        _crop.top = std::min(_crop.top, y);
        _crop.bottom = std::max(_crop.bottom, y);
        _crop.left = std::min(_crop.left, x);
        _crop.right = std::max(_crop.right, x + length - 1);
    }
    std::memcpy(bitmap.scanLine(y) + std::size_t(x) * 4, pen.row, std::size_t(length) * 4);
}

QImage CNVobSubPacket::decodeWithInfo(const CNVobSubInfo& info) {
    const int w = _rect.width();
    const int h = _rect.height();
    if (w <= 0 || h <= 0) return {};
    QImage bitmap(w, h, QImage::Format_RGBA8888_Premultiplied);
    if (bitmap.isNull()) return {};
    bitmap.fill(Qt::transparent);  // rows the pixel data does not reach stay transparent

    std::array<std::shared_ptr<const std::vector<std::uint32_t>>, 4> rows;
    std::array<Pen, 4> pens;
    for (std::size_t i = 0; i < 4; ++i) {
        CNVobSubColor color;
        if (info.hasCustomPalette()) {
            color = info.customPalette()[i];
        } else {
            color = info.originalPalette()[_pal[i] & 0x0F];
            color.alpha = std::uint8_t((_pal[i] >> 4) * 17);
        }
        rows[i] = info.paletteRow(color, w);
        pens[i] = Pen{rows[i]->data(), color.alpha != 0};
    }

    _crop = Box{w, h, 0, 0};
    _plane = 0;
    _aligned = true;
    const int end0 = _offset[1];
    const int end1 = _datasize;
    int x = 0;
    int y = 0;
    // Lines alternate between the fields (even lines from field 0, odd ones from field 1);
    // decoding ends when the field whose turn it is has no data left, or past the last line.
    while (y < h && (_plane == 0 ? _offset[0] < end0 : _offset[1] < end1)) {
        int value = _nibble();
        int nibbles = 1;
        for (const int limit : {0x4, 0x10, 0x40}) {
            if (value < 0 || value >= limit) break;
            const int n = _nibble();
            value = n < 0 ? -1 : (value << 4) | n;
            ++nibbles;
        }
        if (value < 0) break;  // the data ran past the unit
        const int pixel = value & 3;
        if (nibbles < 4 || value >= 0x100) {
            const int length = value >> 2;
            _drawPixelsTo(bitmap, x, y, length, pens[std::size_t(pixel)]);
            x += length;
            if (x < w) continue;
        }
        // End of line: the rest of it in the code's pixel value, then the field's next line
        // starts on a byte.
        _drawPixelsTo(bitmap, x, y, w - x, pens[std::size_t(pixel)]);
        if (!_aligned) {
            _aligned = true;
            ++_offset[_plane];
        }
        ++y;
        _plane = std::uint16_t(1 - _plane);
        x = 0;
    }

    // Crop to the visible pixels (kept whole when they lie on one row or column, or nowhere).
    if (_crop.left < _crop.right && _crop.top < _crop.bottom) {
        _crop.right += 1;
        _crop.bottom += 1;
        _crop.left = std::max(_crop.left, 0);
        _crop.top = std::max(_crop.top, 0);
        _crop.right = std::min(_crop.right, w);
        _crop.bottom = std::min(_crop.bottom, h);
        if (!(_crop == Box{0, 0, w, h})) {
            QImage part = bitmap.copy(_crop.left, _crop.top, _crop.width(), _crop.height());
            if (!part.isNull()) {
                bitmap = part;
                _rect = Box{_rect.left + _crop.left, _rect.top + _crop.top, _rect.left + _crop.right,
                            _rect.top + _crop.bottom};
            }
        }
    }
    return bitmap;
}
