#include "subtitles/vobsub/vobsub_picture.h"

#include <cstring>

namespace {

// The five colours in the form `format` gives them, as Qt converts them (so that an expanded
// picture is bit for bit what converting the 8-bit one gives).
std::array<std::uint32_t, 5> convertedColours(const std::array<QRgb, 5>& colours, QImage::Format format) {
    std::array<std::uint32_t, 5> out{};
    QImage indexes(5, 1, QImage::Format_Indexed8);
    if (indexes.isNull()) return out;
    indexes.setColorTable(QList<QRgb>(colours.begin(), colours.end()));
    for (int i = 0; i < 5; ++i) indexes.scanLine(0)[i] = uchar(i);
    const QImage converted = indexes.convertToFormat(format);
    if (converted.isNull()) return out;
    std::memcpy(out.data(), converted.constScanLine(0), sizeof out);
    return out;
}

// Expands the 2-bit rows of `bits` into `to` (rows `toStride` bytes apart), each code becoming
// `Pixel` table[code].
template <typename Pixel>
void expand(const std::uint8_t* bits, int stride, int width, int height, const Pixel* table, uchar* to,
            qsizetype toStride) {
    for (int y = 0; y < height; ++y) {
        const std::uint8_t* row = bits + qsizetype(stride) * y;
        auto* out = reinterpret_cast<Pixel*>(to + toStride * y);
        const int whole = width / 4;
        for (int b = 0; b < whole; ++b) {
            const unsigned byte = row[b];
            out[0] = table[byte & 3];
            out[1] = table[(byte >> 2) & 3];
            out[2] = table[(byte >> 4) & 3];
            out[3] = table[byte >> 6];
            out += 4;
        }
        for (int x = whole * 4; x < width; ++x) *out++ = table[(row[x / 4] >> (2 * (x % 4))) & 3];
    }
}

}  // namespace

CNVobSubPicture::CNVobSubPicture(std::shared_ptr<std::uint8_t> bits, int width, int height, int stride,
                                 const QList<QRgb>& colours, int clearCode)
    : _bits(std::move(bits)),
      _width(width),
      _height(height),
      _stride(stride),
      _clearCode(std::uint8_t(clearCode)) {
    for (qsizetype i = 0; i < qsizetype(_colours.size()) && i < colours.size(); ++i)
        _colours[std::size_t(i)] = colours[i];
}

CNVobSubPicture::CNVobSubPicture(const QImage& indexed)
    : _width(indexed.width()), _height(indexed.height()), _indexed(indexed) {}

std::array<std::uint8_t, 4> CNVobSubPicture::_values() const {
    std::array<std::uint8_t, 4> values{0, 1, 2, 3};
    if (_clearCode < 4) values[_clearCode] = 4;
    return values;
}

QImage CNVobSubPicture::indexed() const {
    if (!_indexed.isNull() || isNull()) return _indexed;
    QImage image(_width, _height, QImage::Format_Indexed8);
    if (image.isNull()) return image;
    image.setColorTable(QList<QRgb>(_colours.begin(), _colours.end()));
    const std::array<std::uint8_t, 4> values = _values();
    expand(_bits.get(), _stride, _width, _height, values.data(), image.bits(), image.bytesPerLine());
    return image;
}

QImage CNVobSubPicture::premultiplied() const {
    if (isNull()) return {};
    if (!_indexed.isNull()) return _indexed.convertToFormat(QImage::Format_RGBA8888_Premultiplied);
    QImage image(_width, _height, QImage::Format_RGBA8888_Premultiplied);
    if (image.isNull()) return image;
    const std::array<std::uint32_t, 5> colours =
        convertedColours(_colours, QImage::Format_RGBA8888_Premultiplied);
    const std::array<std::uint8_t, 4> values = _values();
    std::array<std::uint32_t, 4> table{};
    for (std::size_t code = 0; code < 4; ++code) table[code] = colours[values[code]];
    expand(_bits.get(), _stride, _width, _height, table.data(), image.bits(), image.bytesPerLine());
    return image;
}
