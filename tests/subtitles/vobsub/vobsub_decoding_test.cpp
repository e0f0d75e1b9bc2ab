// The decoder's indexed pictures against a plain decoding, pixel by pixel, into the
// premultiplied RGBA pictures the player used to keep: for the pairs of the authoring tools and
// for many generated subpictures, the same rectangle and, converted, the same premultiplied
// bytes and the same straight bytes (those the tool's hashes are made of).

#include "subtitles/vobsub/vobsub_packet.h"

#include "spu_writer.h"
#include "subtitles/vobsub/vobsub_info.h"
#include "subtitles/vobsub/vobsub_picture_store.h"
#include "support/test_support.h"

#include <QBuffer>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <random>

using namespace spu_writer;

namespace {

// Result of the plain decoding. The picture is null when the display area is empty; rect is the
// area after cropping, in the coordinates of packet.rect().
struct Reference {
    QImage picture;  // Format_RGBA8888_Premultiplied
    CNVobSubPacket::Box rect;
};

// Decodes `packet` (not yet decoded) the plain way: a nibble at a time, each run drawn pixel by
// pixel in its colour premultiplied by its alpha, the crop box grown by visible runs.
Reference referenceDecoding(const CNVobSubPacket& packet, const CNVobSubInfo& info) {
    CNVobSubPacket::Box rect = packet.rect();
    const int w = rect.width();
    const int h = rect.height();
    if (w <= 0 || h <= 0) return {};
    QImage bitmap(w, h, QImage::Format_RGBA8888_Premultiplied);
    // All zero is transparent, so lines that get no data stay transparent whatever colour pixel
    // value 0 has.
    bitmap.fill(0);
    std::array<std::array<std::uint8_t, 4>, 4> premultiplied{};
    std::array<bool, 4> visible{};
    for (std::size_t i = 0; i < 4; ++i) {
        // A custom palette is indexed by the pixel value itself and brings its own alpha.
        // Otherwise pal() holds the palette entry in the low four bits and the contrast in the
        // high four: 0xA3 means entry 3 with alpha 10 * 17 = 170, so that contrast 15 reaches 255.
        CNVobSubColor c = info.hasCustomPalette() ? info.customPalette()[i]
                                                  : info.originalPalette()[packet.pal()[i] & 0x0F];
        if (!info.hasCustomPalette()) c.alpha = std::uint8_t((packet.pal()[i] >> 4) * 17);
        // The division truncates: 128 at alpha 170 gives 85. The comparison is exact, so rounding
        // here would make it fail.
        premultiplied[i] = {std::uint8_t(c.red * c.alpha / 255), std::uint8_t(c.green * c.alpha / 255),
                            std::uint8_t(c.blue * c.alpha / 255), c.alpha};
        visible[i] = c.alpha != 0;
    }
    const std::vector<std::uint8_t>& data = packet.data();
    // The declared size and the bytes really present may differ; reading stops at the smaller.
    const int limit = std::min(packet.packetSize(), int(data.size()));
    // Positions count nibbles, two to a byte. Plane 0 ends where plane 1 begins, and plane 1 ends
    // with the pixel data.
    std::array<int, 2> at{packet.offset()[0] * 2, packet.offset()[1] * 2};
    const std::array<int, 2> end{packet.offset()[1] * 2, packet.dataSize() * 2};
    auto nibble = [&](int plane) {
        const int byte = at[std::size_t(plane)] >> 1;
        // Out of data: -1 is returned and the position stays, which the caller takes as the end of
        // the picture.
        if (byte >= limit) return -1;
        const int n =
            at[std::size_t(plane)] & 1 ? data[std::size_t(byte)] & 0x0F : data[std::size_t(byte)] >> 4;
        ++at[std::size_t(plane)];
        return n;
    };
    // Starts inside out, so the first visible run sets all four sides. Right and bottom are
    // inclusive here, unlike in the box built at the end.
    CNVobSubPacket::Box crop{w, h, 0, 0};
    int plane = 0;
    int x = 0;
    int y = 0;
    // The end of a plane is tested only between codes; a code already begun may read past it, up
    // to the limit checked in nibble().
    while (y < h && at[std::size_t(plane)] < end[std::size_t(plane)]) {
        int value = nibble(plane);
        int count = 1;
        // A code goes on while its value is too small for its number of nibbles. For 0, 5, 1: 0 is
        // below 4, 5 is below 0x10, and 0x51 is not below 0x40, so three nibbles give length 20
        // and colour 1. A value of -1 also ends the loop.
        while (value >= 0 && count < 4 && value < (count == 1 ? 0x4 : count == 2 ? 0x10 : 0x40)) {
            const int n = nibble(plane);
            value = n < 0 ? -1 : (value << 4) | n;
            ++count;
        }
        if (value < 0) break;
        // Four nibbles below 0x100 carry no usable length and mean "to the end of the line". Other
        // runs are cut at the right edge and never continue on the next line.
        const bool lineEnd = count == 4 && value < 0x100;
        const int length = std::min(lineEnd ? w - x : value >> 2, w - x);
        const std::size_t colour = std::size_t(value & 3);
        for (int i = 0; i < length; ++i)
            std::memcpy(bitmap.scanLine(y) + 4 * (x + i), premultiplied[colour].data(), 4);
        if (length > 0 && visible[colour]) {
            crop.left = std::min(crop.left, x);
            crop.right = std::max(crop.right, x + length - 1);
            crop.top = std::min(crop.top, y);
            crop.bottom = std::max(crop.bottom, y);
        }
        x += length;
        if (lineEnd || x >= w) {
            // Each line starts on a whole byte of its field, so a leftover low nibble is skipped
            // before the other field takes its turn.
            at[std::size_t(plane)] += at[std::size_t(plane)] & 1;
            ++y;
            plane = 1 - plane;
            x = 0;
        }
    }
    // Strict comparisons: if the visible part is a single column or a single row, or if nothing is
    // visible, the picture keeps its full area.
    if (crop.left < crop.right && crop.top < crop.bottom) {
        // Turns the inclusive crop into a box with exclusive right and bottom: visible columns 10
        // to 29 become 10 to 30, a width of 20.
        const CNVobSubPacket::Box box{std::max(crop.left, 0), std::max(crop.top, 0),
                                      std::min(crop.right + 1, w), std::min(crop.bottom + 1, h)};
        if (!(box == CNVobSubPacket::Box{0, 0, w, h})) {
            return {bitmap.copy(box.left, box.top, box.width(), box.height()),
                    {rect.left + box.left, rect.top + box.top, rect.left + box.right, rect.top + box.bottom}};
        }
    }
    return {bitmap, rect};
}

// Decodes `packet` both ways and compares; with a `store` (a load's, used for the pictures
// before), decoded through it too, the same.
void expectSameAsReference(const CNVobSubPacket& packet, const CNVobSubInfo& info,
                           CNVobSubPictureStore* store = nullptr) {
    const Reference reference = referenceDecoding(packet, info);
    CNVobSubPacket decoded = packet;
    const QImage picture = decoded.decodeWithInfo(info);
    ASSERT_EQ(picture.isNull(), reference.picture.isNull());
    if (store) {
        CNVobSubPacket again = packet;
        const QImage stored = again.decodeWithInfo(info, store);
        EXPECT_EQ(stored, picture);
        EXPECT_EQ(stored.colorTable(), picture.colorTable());
        EXPECT_EQ(again.rect(), decoded.rect());
    }
    if (picture.isNull()) return;
    EXPECT_EQ(picture.format(), QImage::Format_Indexed8);
    EXPECT_EQ(decoded.rect(), reference.rect);
    EXPECT_EQ(picture.convertToFormat(QImage::Format_RGBA8888_Premultiplied), reference.picture);
    EXPECT_EQ(picture.convertToFormat(QImage::Format_ARGB32_Premultiplied),
              reference.picture.convertToFormat(QImage::Format_ARGB32_Premultiplied));
    EXPECT_EQ(picture.convertToFormat(QImage::Format_RGBA8888),
              reference.picture.convertToFormat(QImage::Format_RGBA8888));
}

// Puts the unit into an in-memory data file for stream 0 and reads it back through the real
// reader. The buffer is gone on return, so the packet must hold its own bytes.
std::unique_ptr<CNVobSubPacket> readUnit(const QByteArray& unitBytes) {
    QByteArray file;
    for (const QByteArray& b : blocks(0, unitBytes)) file.append(b);
    QBuffer buffer;
    buffer.setData(file);
    buffer.open(QIODevice::ReadOnly);
    return CNVobSubPacket::packetWithFile(&buffer, CNVobSubPos{}, 0);
}

bool writeFile(const QString& path, const QByteArray& bytes) {
    QFile file(path);
    // A short write counts as failure. The file is closed on return, so its content is complete
    // before an index is opened.
    return file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size();
}

// The sixteen colours all differ, so a wrong palette index shows up as a wrong colour. The final
// line end lets a test append further keys.
const QByteArray kIndexHead =
    "# VobSub index file, v7 (do not modify this line!)\n"
    "size: 720x576\n"
    "palette: 000000, ffffff, 808080, 1a2b3c, ff0000, 00ff00, 0000ff, ffff00, "
    "ff00ff, 00ffff, 404040, c0c0c0, 800000, 008000, 000080, fedcba\n";

}  // namespace

TEST(VobSubDecoding, ColoursConvertBackExactly) {
    // Every alpha, every component value: the table entry gives back the premultiplied bytes,
    // and the straight bytes Qt makes of those premultiplied bytes in a picture of any width.
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("c.idx"));
    ASSERT_TRUE(writeFile(path, kIndexHead));
    // The data file can be empty: the index is opened only to reach paletteColor().
    ASSERT_TRUE(writeFile(dir.filePath(QStringLiteral("c.sub")), QByteArray()));
    const auto info = CNVobSubInfo::infoWithFile(path);
    ASSERT_TRUE(info);
    for (int a = 0; a < 256; ++a) {
        SCOPED_TRACE(a);
        QImage premultiplied(256, 1, QImage::Format_RGBA8888_Premultiplied);
        QImage indexed(256, 1, QImage::Format_Indexed8);
        QList<QRgb> table;
        for (int c = 0; c < 256; ++c) {
            // The three components take different values at the same pixel, so swapped channels
            // are noticed: c = 100 gives 100, 155 and 700 mod 256 = 188.
            const CNVobSubColor color{std::uint8_t(c), std::uint8_t(255 - c), std::uint8_t(c * 7),
                                      std::uint8_t(a)};
            uchar* p = premultiplied.scanLine(0) + 4 * c;
            p[0] = std::uint8_t(color.red * a / 255);
            p[1] = std::uint8_t(color.green * a / 255);
            p[2] = std::uint8_t(color.blue * a / 255);
            p[3] = std::uint8_t(a);
            table.append(info->paletteColor(color));
            // Pixel c uses table entry c, so one row goes through the whole table.
            indexed.scanLine(0)[c] = uchar(c);
        }
        indexed.setColorTable(table);
        ASSERT_EQ(indexed.convertToFormat(QImage::Format_RGBA8888_Premultiplied), premultiplied);
        ASSERT_EQ(indexed.convertToFormat(QImage::Format_RGBA8888),
                  premultiplied.convertToFormat(QImage::Format_RGBA8888));
    }
}

TEST(VobSubDecoding, PairsOfTheAuthoringToolsAsBefore) {
    int pictures = 0;
    for (const char* name : {"one", "two", "forced"}) {
        SCOPED_TRACE(name);
        const auto info = CNVobSubInfo::infoWithFile(
            testing_support::dataPath(QStringLiteral("subtitles/vobsub/%1.idx").arg(QLatin1String(name))));
        ASSERT_TRUE(info);
        QFile sub(info->subPath());
        ASSERT_TRUE(sub.open(QIODevice::ReadOnly));
        for (const CNVobSubStreamInfo& language : info->streams()) {
            for (const CNVobSubPos& pos : language.subPos()) {
                // The language's index chooses its substream, since several languages can share
                // one data file.
                const auto packet = CNVobSubPacket::packetWithFile(&sub, pos, language.index());
                ASSERT_TRUE(packet);
                expectSameAsReference(*packet, *info);
                ++pictures;
            }
        }
    }
    // Without this count the test would also pass if the indexes gave no positions at all.
    EXPECT_EQ(pictures, 11);
}

TEST(VobSubDecoding, GeneratedSubpicturesAsBefore) {
    // Random areas (some wider than the frame) filled with random runs, fill codes, lines that
    // end mid-byte and fields whose data stops early (the rest stays transparent even when
    // pixel value 0 is opaque); with the palette at random contrasts and with custom colours;
    // alone and one after the other through a load's store.
    QTemporaryDir dir;
    CNVobSubPictureStore store;
    std::vector<std::shared_ptr<CNVobSubInfo>> infos;
    const QByteArray extras[] = {
        "",
        "custom colors: ON, tridx: 1000, colors: 336699, ffffff, ff0000, 0000ff\n",
        "custom colors: ON, tridx: 0000, colors: 336699, ffffff, ff0000, 0000ff\n",
        "custom colors: ON, tridx: 0110, colors: 010203, 808080, fefefe, 7f7f7f\n",
    };
    for (const QByteArray& extra : extras) {
        const QString path = dir.filePath(QStringLiteral("g%1.idx").arg(infos.size()));
        ASSERT_TRUE(writeFile(path, kIndexHead + extra));
        ASSERT_TRUE(writeFile(CNVobSubInfo::pathWithoutExtension(path) + ".sub", QByteArray()));
        infos.push_back(CNVobSubInfo::infoWithFile(path));
        ASSERT_TRUE(infos.back());
    }

    std::mt19937 random(20240611);
    auto uniform = [&](int low, int high) { return std::uniform_int_distribution<int>(low, high)(random); };
    for (int round = 0; round < 400; ++round) {
        SCOPED_TRACE(round);
        const int w = uniform(0, 5) == 0 ? uniform(721, 900) : uniform(1, 360);
        const int h = uniform(1, 30);
        const int x1 = uniform(0, 40);
        const int y1 = uniform(0, 500);
        const int stopAt = uniform(0, 3) == 0 ? uniform(0, h) : h;  // lines that get data
        Field top, bottom;
        for (int line = 0; line < stopAt; ++line) {
            Field& f = line % 2 ? bottom : top;
            // Rows of mostly short runs, as text and its outline give, sometimes one colour.
            const int style = uniform(0, 9);
            int x = 0;
            while (x < w) {
                if (style == 0 || uniform(0, 60) == 0) {
                    f.fillLine(uniform(0, 3));
                    x = w;
                    break;
                }
                const int length =
                    std::min(uniform(0, 7) == 0 ? uniform(1, 255) : uniform(1, 6), w - x + uniform(0, 2));
                f.run(std::min(length, 255), uniform(0, 3));
                x += length;
            }
            if (uniform(0, 1)) f.align();  // else the decoder skips the odd nibble itself
        }
        if (stopAt < h && uniform(0, 1)) top.run(uniform(1, 3), 1);  // a line cut short
        const QByteArray area = displayArea(x1, x1 + w - 1, y1, y1 + h - 1);
        const QByteArray commands =
            startDisplay(false) + colours(uniform(0, 15), uniform(0, 15), uniform(0, 15), uniform(0, 15)) +
            contrast(uniform(0, 15), uniform(0, 15), uniform(0, 15), uniform(0, 15)) + area;
        const QByteArray bytes = unit(top.bytes(), bottom.bytes(), {Sequence{0, commands}});
        if (bytes.size() > 0xFFFF) continue;
        const auto packet = readUnit(bytes);
        ASSERT_TRUE(packet);
        expectSameAsReference(*packet, *infos[std::size_t(round) % infos.size()], &store);
        if (HasFatalFailure() || HasFailure()) return;
    }
}
