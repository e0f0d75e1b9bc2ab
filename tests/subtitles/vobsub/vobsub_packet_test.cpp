// Subpicture packets byte by byte: block reassembly, the control sequence chain, the run-length
// decoder and cropping; then the pairs made by the authoring tools.

#include "subtitles/vobsub/vobsub_packet.h"

#include "spu_writer.h"
#include "subtitles/vobsub/vobsub_info.h"
#include "subtitles/vobsub/vobsub_picture_store.h"
#include "support/test_support.h"

#include <QBuffer>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <sys/mman.h>

#include <cerrno>
#include <thread>

using namespace spu_writer;

namespace {

// An index whose palette maps index i to a colour that is easy to tell apart.
const QByteArray kPaletteIndex =
    "# VobSub index file, v7 (do not modify this line!)\n"
    "size: 720x576\n"
    "palette: 000000, ffffff, ff0000, 00ff00, ff8040, 0000ff, 000000, 000000, "
    "000000, 000000, 000000, 000000, 000000, 000000, 000000, 000000\n";

class VobSubPacket : public ::testing::Test {
  protected:
    std::shared_ptr<CNVobSubInfo> info(const QByteArray& extra = {}) {
        const QString path = _dir.filePath(QStringLiteral("p%1.idx").arg(_count++));
        QFile file(path);
        EXPECT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(kPaletteIndex + extra);
        file.close();
        auto result = CNVobSubInfo::infoWithFile(path);
        EXPECT_TRUE(result);
        return result;
    }

    static std::unique_ptr<CNVobSubPacket> read(const QByteArray& file, std::uint64_t at = 0, int idx = 0) {
        QBuffer buffer;
        buffer.setData(file);
        buffer.open(QIODevice::ReadOnly);
        CNVobSubPos pos;
        pos._pos = at;
        return CNVobSubPacket::packetWithFile(&buffer, pos, idx);
    }

    static QByteArray join(const std::vector<QByteArray>& parts) {
        QByteArray out;
        for (const QByteArray& p : parts) out.append(p);
        return out;
    }

    // The usual first sequence: start, colours 3 2 1 0 -> palette 3 2 1 0, pixel 0 transparent.
    static Sequence firstSequence(const QByteArray& area, bool forced = false) {
        return Sequence{0, startDisplay(forced) + colours(3, 2, 1, 0) + contrast(15, 15, 15, 0) + area};
    }

    QTemporaryDir _dir;
    int _count = 0;
};

// Pixel bytes R, G, B, A of a decoded picture, premultiplied.
std::array<int, 4> pixel(const QImage& image, int x, int y) {
    const QImage rgba = image.convertToFormat(QImage::Format_RGBA8888_Premultiplied);
    const uchar* p = rgba.constScanLine(y) + x * 4;
    return {p[0], p[1], p[2], p[3]};
}

const std::array<int, 4> kClear{0, 0, 0, 0};
const std::array<int, 4> kWhite{255, 255, 255, 255};
const std::array<int, 4> kRed{255, 0, 0, 255};
const std::array<int, 4> kGreen{0, 255, 0, 255};

}  // namespace

TEST_F(VobSubPacket, ReassemblesAUnitFromItsOwnBlocksOnly) {
    // 40 lines of 240 three-pixel runs: about 4,800 bytes, three blocks.
    Field top, bottom;
    for (int line = 0; line < 40; ++line) {
        Field& f = line % 2 ? bottom : top;
        for (int r = 0; r < 240; ++r) f.run(3, 1 + (r + line) % 3);
        f.align();
    }
    const QByteArray mine = unit(top.bytes(), bottom.bytes(),
                                 {firstSequence(displayArea(0, 719, 0, 39)), Sequence{100, stopDisplay()}});
    const QByteArray other = unit(Field().fillLine(1).bytes(), Field().fillLine(2).bytes(),
                                  {firstSequence(displayArea(0, 9, 0, 1))});
    const std::vector<QByteArray> a = blocks(0, mine);
    std::vector<QByteArray> b = blocks(1, other);
    ASSERT_EQ(a.size(), 3u);
    b.push_back(b[0]);
    const QByteArray interleaved = join({a[0], b[0], a[1], b[1], b[0], a[2]});

    const auto packet = read(interleaved);
    ASSERT_TRUE(packet);
    EXPECT_EQ(
        QByteArray(reinterpret_cast<const char*>(packet->data().data()), qsizetype(packet->data().size())),
        mine);
    EXPECT_EQ(packet->displayTime(), 1137);

    const auto contiguous = read(join(a));
    ASSERT_TRUE(contiguous);
    const auto i = info();
    const QImage picture = packet->decodeWithInfo(*i);
    EXPECT_EQ(picture, contiguous->decodeWithInfo(*i));
    EXPECT_EQ(picture.size(), QSize(720, 40));
    EXPECT_EQ(pixel(picture, 0, 0), kWhite);  // line 0 starts with pixel value 1
    EXPECT_EQ(pixel(picture, 3, 0), kRed);    // then 2
    EXPECT_EQ(pixel(picture, 0, 1), kRed);    // line 1 starts with 2
    EXPECT_EQ(pixel(picture, 719, 39), pixel(picture, 719 - 9, 39));

    // The other language's unit, read from its own first block, skips ours.
    const auto theirs = read(interleaved, 2048, 1);
    ASSERT_TRUE(theirs);
    EXPECT_EQ(theirs->packetSize(), other.size());
}

// A subpicture whose next piece is missing reads only the blocks before the language's next
// subpicture, and at most a few dozen blocks of other substreams, never the rest of the file:
// a damaged index or data file costs time in proportion to its size.
TEST_F(VobSubPacket, TheSearchForAMissingPieceIsBounded) {
    Field top, bottom;
    for (int line = 0; line < 40; ++line) {
        Field& f = line % 2 ? bottom : top;
        for (int r = 0; r < 240; ++r) f.run(3, 1 + (r + line) % 3);
        f.align();
    }
    const std::vector<QByteArray> pieces =
        blocks(0, unit(top.bytes(), bottom.bytes(), {firstSequence(displayArea(0, 719, 0, 39))}));
    ASSERT_GE(pieces.size(), 2u);
    // Its first block, then 200 blocks of another language.
    std::vector<QByteArray> file{pieces[0]};
    for (int i = 0; i < 200; ++i) file.push_back(block(1, QByteArray(100, '\x11')));
    QBuffer buffer;
    buffer.setData(join(file));
    ASSERT_TRUE(buffer.open(QIODevice::ReadOnly));
    struct Case {
        std::uint64_t limit;
        qint64 mostRead;
    } cases[] = {
        {4 * 2048, 4 * 2048},            // the next subpicture of the language starts at block 4
        {~std::uint64_t(0), 66 * 2048},  // no next subpicture: a few dozen blocks
    };
    for (const Case& c : cases) {
        CNVobSubPos pos;
        pos._pos = 0;
        EXPECT_FALSE(CNVobSubPacket::packetWithFile(&buffer, pos, 0, c.limit));
        EXPECT_LE(buffer.pos(), c.mostRead) << c.limit;
    }
    // With its pieces there, another language's block between them, it is whole.
    std::vector<QByteArray> interleaved{pieces[0], block(1, QByteArray(100, '\x11'))};
    interleaved.insert(interleaved.end(), pieces.begin() + 1, pieces.end());
    QBuffer whole;
    whole.setData(join(interleaved));
    ASSERT_TRUE(whole.open(QIODevice::ReadOnly));
    CNVobSubPos pos;
    EXPECT_TRUE(CNVobSubPacket::packetWithFile(&whole, pos, 0, std::uint64_t(interleaved.size()) * 2048));
}

// A PES packet that ends before its pack's 2048 bytes gives only its own bytes, whatever
// follows it: a padding stream to the block's end, or padding and 0xFF stuffing and then the
// next pack header at any offset.
TEST_F(VobSubPacket, APacketEndingEarlyGivesOnlyItsOwnBytes) {
    Field top, bottom;
    for (int line = 0; line < 20; ++line) {
        Field& f = line % 2 ? bottom : top;
        for (int r = 0; r < 240; ++r) f.run(3, 1 + (r + line) % 3);
        f.align();
    }
    const QByteArray mine = unit(top.bytes(), bottom.bytes(), {firstSequence(displayArea(0, 719, 0, 19))});
    const QByteArray head = mine.left(700);
    const std::vector<QByteArray> rest = blocks(0, mine.mid(700));
    const QByteArray first = shortPack(0, head);
    const qsizetype toBlockEnd = 2048 - first.size();
    struct Case {
        const char* what;
        QByteArray between;  // after the short packet, before the next pack
    };
    const Case cases[] = {
        {"padding to the block's end", padding(int(toBlockEnd))},
        {"stuffing, then the next pack", QByteArray(7, char(0xFF))},
        {"padding, then the next pack", padding(30)},
        {"padding and stuffing, then the next pack", padding(12) + QByteArray(3, char(0xFF))},
        {"the next pack right after", QByteArray()},
    };
    for (const Case& c : cases) {
        const auto packet = read(join({first, c.between, join(rest)}));
        ASSERT_TRUE(packet) << c.what;
        EXPECT_EQ(QByteArray(reinterpret_cast<const char*>(packet->data().data()),
                             qsizetype(packet->data().size())),
                  mine)
            << c.what;
    }
}

TEST_F(VobSubPacket, ControlChains) {
    const QByteArray pixels = Field().fillLine(1).bytes();
    const Sequence first = firstSequence(displayArea(0, 9, 0, 1));
    auto withNext = [&](int next) {
        return unit(pixels, pixels, {first, Sequence{100, stopDisplay(), next}});
    };
    const int size = int(withNext(0).size());
    // A unit whose first sequence starts where only its header would fit.
    QByteArray lateFirst = withNext(0);
    lateFirst[2] = char((size - 4) >> 8);
    lateFirst[3] = char((size - 4) & 0xFF);
    // A unit whose last command lacks an argument byte: the display area is cut short.
    QByteArray cutCommand = unit(pixels, pixels, {Sequence{0, startDisplay(false)}});
    cutCommand.chop(1);                                  // the final 0xFF
    cutCommand.append(displayArea(0, 9, 0, 1).left(5));  // code and four of six bytes
    cutCommand[0] = char(cutCommand.size() >> 8);
    cutCommand[1] = char(cutCommand.size() & 0xFF);

    struct Case {
        const char* name;
        QByteArray unitBytes;
        bool ok;
        int displayTime;
    };
    const std::vector<Case> cases = {
        {"the last sequence points to itself", withNext(-1), true, 1137},
        {"a sequence pointing backwards is the last",
         unit(pixels, pixels, {first, Sequence{100, stopDisplay(), 4}, Sequence{200, stopDisplay()}}), true,
         1137},
        {"a next offset at the unit's size - 4 ends the chain quietly", withNext(size - 4), true, 1137},
        {"a next offset beyond the unit's size - 4", withNext(size - 3), false, 0},
        {"a next offset far outside", withNext(0x7000), false, 0},
        {"a first sequence with no room for a command", lateFirst, false, 0},
        {"a command whose arguments pass the end", cutCommand, false, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        gTracingEnabled = true;
        testing_support::LogCapture log;
        const auto packet = read(join(blocks(0, c.unitBytes)));
        gTracingEnabled = false;
        EXPECT_EQ(bool(packet), c.ok);
        EXPECT_EQ(
            log.contains(QStringLiteral("WARNING: CNVobSubPacket: Wrong subpicture parameter block ending")),
            !c.ok);
        if (packet) {
            EXPECT_EQ(packet->displayTime(), c.displayTime);
        }
    }
}

TEST_F(VobSubPacket, Commands) {
    const QByteArray pixels = Field().fillLine(1).bytes();
    const QByteArray area("\x05\x00\x02\xCF\x1C\x02\x3F", 7);
    const auto packet = read(join(
        blocks(0, unit(pixels, pixels,
                       {Sequence{0, startDisplay(true) + colours(1, 2, 3, 4) + contrast(15, 8, 1, 0) + area},
                        Sequence{100, stopDisplay()}}))));
    ASSERT_TRUE(packet);
    EXPECT_EQ(packet->rect(), (CNVobSubPacket::Box{0, 448, 720, 576}));
    EXPECT_EQ(packet->displayTime(), 1137);  // 100 x 1024 / 90, truncated
    EXPECT_TRUE(packet->forced());
    // Pixel value 0 takes the lowest nibbles: palette 4, contrast 0.
    EXPECT_EQ(packet->pal(), (std::array<std::uint8_t, 4>{0x04, 0x13, 0x82, 0xF1}));

    // The ordinary start-display command clears the forced flag again.
    const auto again = read(join(
        blocks(0, unit(pixels, pixels, {Sequence{0, startDisplay(true) + startDisplay(false) + area}}))));
    ASSERT_TRUE(again);
    EXPECT_FALSE(again->forced());
    EXPECT_EQ(again->displayTime(), 0);
}

TEST_F(VobSubPacket, RunLengthCodes) {
    // 20 x 4: line 0 (field 0) a run then fill-to-end; line 1 (field 1) all pixel 0 (clear);
    // line 2 (field 0) starts on the byte after line 0's odd nibble count; line 3 clear.
    Field top, bottom;
    top.run(3, 1).fillLine(2).nibble(0xF);  // 5 nibbles: the line ends mid-byte, the sixth is skipped
    top.run(1, 3).run(16, 1).fillLine(2);
    bottom.fillLine(0).fillLine(0);
    const auto packet = read(
        join(blocks(0, unit(top.bytes(), bottom.bytes(), {firstSequence(displayArea(100, 119, 200, 203))}))));
    ASSERT_TRUE(packet);
    const QImage picture = packet->decodeWithInfo(*info());
    ASSERT_EQ(picture.size(), QSize(20, 3));  // cropped: line 3 is clear
    EXPECT_EQ(packet->rect(), (CNVobSubPacket::Box{100, 200, 120, 203}));
    for (int x = 0; x < 20; ++x) EXPECT_EQ(pixel(picture, x, 0), x < 3 ? kWhite : kRed) << x;
    for (int x = 0; x < 20; ++x) EXPECT_EQ(pixel(picture, x, 1), kClear) << x;
    EXPECT_EQ(pixel(picture, 0, 2), kGreen);
    for (int x = 1; x < 17; ++x) EXPECT_EQ(pixel(picture, x, 2), kWhite) << x;
    for (int x = 17; x < 20; ++x) EXPECT_EQ(pixel(picture, x, 2), kRed) << x;
}

TEST_F(VobSubPacket, RunsPastTheLineEndLeaveTheNextLineAlone) {
    // 40 x 4: each line of field 0 ends in a run reaching far past it (a long one, then a short
    // one); the lines of field 1, drawn beside them, start with pixels of their own.
    Field top, bottom;
    top.run(30, 1).run(200, 2).align();
    top.run(35, 1).run(12, 2);
    bottom.run(3, 3).fillLine(1).align();
    bottom.run(7, 3).fillLine(1);
    const auto packet =
        read(join(blocks(0, unit(top.bytes(), bottom.bytes(), {firstSequence(displayArea(0, 39, 0, 3))}))));
    ASSERT_TRUE(packet);
    const QImage picture = packet->decodeWithInfo(*info());
    ASSERT_EQ(picture.size(), QSize(40, 4));
    for (int x = 0; x < 40; ++x) {
        EXPECT_EQ(pixel(picture, x, 0), x < 30 ? kWhite : kRed) << x;
        EXPECT_EQ(pixel(picture, x, 1), x < 3 ? kGreen : kWhite) << x;
        EXPECT_EQ(pixel(picture, x, 2), x < 35 ? kWhite : kRed) << x;
        EXPECT_EQ(pixel(picture, x, 3), x < 7 ? kGreen : kWhite) << x;
    }
}

TEST_F(VobSubPacket, CropsToTheVisiblePixels) {
    // 720 x 100 at (40, 300), visible pixels on rows 10 to 20, columns 5 to 100.
    Field top, bottom;
    for (int row = 0; row < 100; ++row) {
        Field& f = row % 2 ? bottom : top;
        if (row >= 10 && row <= 20) f.run(5, 0).run(96, 1 + row % 2);
        f.fillLine(0);
    }
    const auto packet = read(
        join(blocks(0, unit(top.bytes(), bottom.bytes(), {firstSequence(displayArea(40, 759, 300, 399))}))));
    ASSERT_TRUE(packet);
    const QImage picture = packet->decodeWithInfo(*info());
    EXPECT_EQ(picture.size(), QSize(96, 11));
    EXPECT_EQ(packet->rect(), (CNVobSubPacket::Box{45, 310, 141, 321}));
    EXPECT_EQ(packet->crop(), (CNVobSubPacket::Box{5, 10, 101, 21}));
    EXPECT_EQ(pixel(picture, 0, 0), kWhite);  // row 10: pixel value 1
    EXPECT_EQ(pixel(picture, 0, 1), kRed);    // row 11: pixel value 2
    EXPECT_EQ(pixel(picture, 95, 10), kWhite);
}

TEST_F(VobSubPacket, AStoreCarriesNothingIntoTheNextPicture) {
    // A load's store reuses its bitmap: a wide picture whose every pixel shows, then smaller
    // ones whose data ends early or leaves pixels clear, must come out as they do alone; and
    // the pictures outlive the store and its blocks' other pictures.
    const auto palette = info();
    // width x height, the first `rows` rows with data: `shown` pixels, then clear.
    auto unitOf = [](int width, int height, int rows, int shown) {
        Field top, bottom;
        for (int row = 0; row < rows; ++row) {
            Field& f = row % 2 ? bottom : top;
            if (shown < width)
                f.run(shown, 1 + row % 3).fillLine(0);
            else
                f.fillLine(1 + row % 3);
        }
        return join(blocks(
            0, unit(top.bytes(), bottom.bytes(), {firstSequence(displayArea(0, width - 1, 0, height - 1))})));
    };
    const std::vector<QByteArray> units{
        unitOf(300, 40, 40, 300),                        // every pixel shows
        unitOf(64, 30, 7, 20),                           // data for 7 rows only, then clear
        unitOf(300, 40, 40, 300), unitOf(301, 3, 0, 0),  // no data at all: one clear picture
        unitOf(33, 9, 9, 33),
    };
    std::vector<QImage> alone;
    std::vector<CNVobSubPacket::Box> rects;
    for (const QByteArray& bytes : units) {
        auto packet = read(bytes);
        ASSERT_TRUE(packet);
        alone.push_back(packet->decodeWithInfo(*palette));
        rects.push_back(packet->rect());
    }
    std::vector<CNVobSubPicture> stored;
    {
        CNVobSubPictureStore store;
        for (std::size_t i = 0; i < units.size(); ++i) {
            auto packet = read(units[i]);
            ASSERT_TRUE(packet);
            stored.push_back(packet->decodePicture(*palette, &store));
            EXPECT_EQ(packet->rect(), rects[i]) << i;
        }
        EXPECT_EQ(store.blocksMapped(), 1);
    }
    stored.erase(stored.begin());  // the block lives on for the others
    alone.erase(alone.begin());
    ASSERT_EQ(stored.size(), alone.size());
    for (std::size_t i = 0; i < stored.size(); ++i) {
        ASSERT_FALSE(stored[i].isNull()) << i;
        // Kept at 2 bits a pixel, expanded as the picture decoded alone.
        ASSERT_TRUE(stored[i].bits()) << i;
        EXPECT_EQ(stored[i].stride(), (stored[i].width() + 3) / 4) << i;
        const QImage expanded = stored[i].indexed();
        EXPECT_EQ(expanded, alone[i]) << i;
        EXPECT_EQ(expanded.colorTable(), alone[i].colorTable()) << i;
    }
    EXPECT_EQ(stored[0].size(), QSize(20, 7));
    EXPECT_EQ(pixel(stored[2].indexed(), 300, 2), kClear);
    // With the last picture cut from it, the block's memory is given back.
    const auto page = reinterpret_cast<std::uintptr_t>(stored[0].bits()) & ~std::uintptr_t(4095);
    unsigned char resident = 0;
    ASSERT_EQ(::mincore(reinterpret_cast<void*>(page), 4096, &resident), 0);
    stored.clear();
    errno = 0;
    EXPECT_EQ(::mincore(reinterpret_cast<void*>(page), 4096, &resident), -1);
    EXPECT_EQ(errno, ENOMEM);
}

TEST_F(VobSubPacket, PicturesAreKeptAtTwoBitsAPixelAndExpandAsDrawn) {
    // Widths around the four pixels of a byte and the eight of a packing step; the usual
    // palette (pixel value 0 transparent) or an opaque one; every row with data, or the last
    // one without (cleared: with four colours that show, a fifth value, kept at 8 bits).
    struct Case {
        int width;
        bool opaque;
        bool ended;
    };
    const std::vector<Case> cases{
        {1, false, false}, {3, false, true}, {4, true, false},   {5, false, false},  {7, true, false},
        {8, false, true},  {9, true, false}, {15, false, false}, {16, true, false},  {17, false, true},
        {33, true, false}, {31, true, true}, {64, false, false}, {130, true, false}, {203, false, true}};
    const auto usual = info();
    const auto opaque = info("custom colors: ON, tridx: 0000, colors: 336699, ffffff, ff0000, 0000ff\n");
    constexpr int kHeight = 4;
    auto valueAt = [](int x, int y) { return (x * 7 + y * 3 + 1) % 4; };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.width);
        SCOPED_TRACE(c.opaque);
        Field top, bottom;
        for (int y = 0; y < kHeight - (c.ended ? 1 : 0); ++y) {
            Field& f = y % 2 ? bottom : top;
            for (int x = 0; x < c.width; ++x) f.run(1, valueAt(x, y));
            f.align();
        }
        auto packet =
            read(join(blocks(0, unit(top.bytes(), bottom.bytes(),
                                     {firstSequence(displayArea(0, c.width - 1, 0, kHeight - 1))}))));
        ASSERT_TRUE(packet);
        const CNVobSubPicture picture = packet->decodePicture(c.opaque ? *opaque : *usual);
        ASSERT_FALSE(picture.isNull());
        EXPECT_EQ(picture.bits() == nullptr, c.opaque && c.ended);
        if (picture.bits()) {
            EXPECT_EQ(picture.stride(), (picture.width() + 3) / 4);
        }
        const QImage indexed = picture.indexed();
        ASSERT_EQ(indexed.format(), QImage::Format_Indexed8);
        ASSERT_EQ(indexed.colorCount(), 5);
        const CNVobSubPacket::Box& crop = packet->crop();
        ASSERT_EQ(indexed.size(), picture.size());
        for (int y = 0; y < indexed.height(); ++y) {
            for (int x = 0; x < indexed.width(); ++x) {
                const int sx = x + crop.left;
                const int sy = y + crop.top;
                int expected = sy < kHeight - (c.ended ? 1 : 0) ? valueAt(sx, sy) : 4;
                if (expected == 0 && !c.opaque) expected = 4;  // a transparent colour's pixels
                EXPECT_EQ(indexed.pixelIndex(x, y), expected) << x << "," << y;
            }
        }
        // What the view draws is what converting the indexed picture gives, bit for bit.
        EXPECT_EQ(picture.premultiplied(), indexed.convertToFormat(QImage::Format_RGBA8888_Premultiplied));
    }
}

TEST_F(VobSubPacket, TransparentCustomColourDoesNotGrowTheCrop) {
    // Pixel value 0 everywhere but rows 2 and 3, where columns 4 and 7 have pixel value 1.
    Field top, bottom;
    for (int row = 0; row < 6; ++row) {
        Field& f = row % 2 ? bottom : top;
        if (row == 2 || row == 3) f.run(4, 0).run(1, 1).run(2, 0).run(1, 1);
        f.fillLine(0);
    }
    const QByteArray bytes =
        join(blocks(0, unit(top.bytes(), bottom.bytes(), {firstSequence(displayArea(0, 19, 0, 5))})));
    const auto custom = info("custom colors: ON, tridx: 1000, colors: 336699, ffffff, ff0000, 0000ff\n");
    auto packet = read(bytes);
    ASSERT_TRUE(packet);
    const QImage picture = packet->decodeWithInfo(*custom);
    ASSERT_EQ(picture.size(), QSize(4, 2));
    EXPECT_EQ(packet->rect(), (CNVobSubPacket::Box{4, 2, 8, 4}));
    EXPECT_EQ(pixel(picture, 0, 0), kWhite);
    EXPECT_EQ(pixel(picture, 1, 0), kClear);  // colour 0 is transparent: fully, premultiplied
    EXPECT_EQ(pixel(picture, 3, 1), kWhite);

    // With transparency digits 0000 the same colour 0 is opaque and the picture stays whole.
    packet = read(bytes);
    const QImage opaque = packet->decodeWithInfo(
        *info("custom colors: ON, tridx: 0000, colors: 336699, ffffff, ff0000, 0000ff\n"));
    EXPECT_EQ(opaque.size(), QSize(20, 6));
    EXPECT_EQ(pixel(opaque, 0, 0), (std::array<int, 4>{0x33, 0x66, 0x99, 255}));
}

TEST_F(VobSubPacket, ColoursArePremultipliedAndCachedOnce) {
    // Pixel value 1 is palette 4 (ff8040) at contrast 8: alpha 8 x 17 = 136.
    Field top, bottom;
    top.fillLine(1);
    bottom.fillLine(3);
    const QByteArray bytes = join(blocks(
        0, unit(top.bytes(), bottom.bytes(),
                {Sequence{0, colours(3, 2, 4, 0) + contrast(15, 15, 8, 0) + displayArea(0, 799, 0, 1)}})));
    const auto shared = info();
    auto packet = read(bytes);
    ASSERT_TRUE(packet);
    const QImage picture = packet->decodeWithInfo(*shared);
    ASSERT_EQ(picture.size(), QSize(800, 2));  // wider than the 720-pixel frame
    EXPECT_EQ(pixel(picture, 799, 0), (std::array<int, 4>{136, 68, 34, 136}));
    EXPECT_EQ(pixel(picture, 799, 1), kGreen);
    const std::size_t rows = shared->paletteCacheSize();
    EXPECT_EQ(rows, 4u);  // palette 0 at contrast 0, palette 4 at 8, palettes 2 and 3 at 15

    packet = read(bytes);
    EXPECT_EQ(packet->decodeWithInfo(*shared), picture);
    EXPECT_EQ(shared->paletteCacheSize(), rows);
    // The cached colour is the premultiplied one, in straight alpha.
    QImage one(1, 1, QImage::Format_Indexed8);
    one.setColorTable({shared->paletteColor(CNVobSubColor{255, 128, 64, 136})});
    one.fill(0);
    EXPECT_EQ(pixel(one, 0, 0), (std::array<int, 4>{136, 68, 34, 136}));
}

TEST_F(VobSubPacket, MalformedInputFailsCleanly) {
    const QByteArray pixels = Field().fillLine(1).bytes();
    const QByteArray good = unit(pixels, pixels, {firstSequence(displayArea(0, 9, 0, 1))});
    const QByteArray twoBlocks =
        unit(QByteArray(3000, char(0x44)), pixels, {firstSequence(displayArea(0, 9, 0, 1))});
    QByteArray zeroSize = block(0, good);
    zeroSize[29] = zeroSize[30] = 0;  // bytes 24 + h of the unit's size
    // A block that is no pack: its substream (after one byte of header data) is checked.
    QByteArray notAPack = "JUNK" + QByteArray(18, '\0');  // bytes 0 to 21: no PTS flag
    notAPack.append("\x01\x00\x21", 3);                   // h = 1, one byte of header data, substream 0x21
    notAPack.append(good);
    notAPack.append(QByteArray(2048 - notAPack.size(), char(0xFF)));

    struct Case {
        const char* name;
        QByteArray file;
        std::uint64_t at;
        int idx;
        bool ok;
        const char* error;
    };
    const std::vector<Case> cases = {
        {"an empty file", {}, 0, 0, false, "ERROR: CNVobSubPacket: Unable to read data from file"},
        {"a position past the end", block(0, good), 4096, 0, false,
         "ERROR: CNVobSubPacket: Unable to read data from file"},
        {"a position beyond any file", block(0, good), ~std::uint64_t(0), 0, false,
         "ERROR: CNVobSubPacket: Unable to read"},
        {"a block cut before the unit's header", block(0, good).left(26), 0, 0, false, nullptr},
        {"a unit of size 0", zeroSize, 0, 0, false, nullptr},
        {"a unit cut short by the end of the file", join(blocks(0, twoBlocks)).left(2048 + 100), 0, 0, false,
         nullptr},
        {"a unit whose second block never comes", join(blocks(0, twoBlocks)).left(2048) + block(1, good), 0,
         0, false, nullptr},
        {"a block that is no pack, of another substream", notAPack, 0, 0, false, nullptr},
        {"a block that is no pack, of this substream", notAPack, 0, 1, true, nullptr},
        {"the last block short but complete", join(blocks(0, good)).left(24 + 5 + good.size()), 0, 0, true,
         nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        testing_support::LogCapture log;
        const auto packet = read(c.file, c.at, c.idx);
        EXPECT_EQ(bool(packet), c.ok);
        if (c.error) {
            EXPECT_TRUE(log.contains(QString::fromLatin1(c.error))) << log.lines().join('\n').toStdString();
        } else {
            EXPECT_EQ(log.count(QStringLiteral("ERROR: ")), 0);
        }
    }
}

TEST_F(VobSubPacket, AnEmptyDisplayAreaGivesNoPicture) {
    const QByteArray pixels = Field().fillLine(1).bytes();
    for (const QByteArray& area : {QByteArray(), displayArea(10, 9, 0, 1), displayArea(0, 9, 5, 4)}) {
        const auto packet =
            read(join(blocks(0, unit(pixels, pixels, {Sequence{0, startDisplay(false) + area}}))));
        ASSERT_TRUE(packet);
        EXPECT_TRUE(packet->decodeWithInfo(*info()).isNull());
    }
}

TEST(VobSubPacketFixtures, DecodesThePairsMadeByTheAuthoringTools) {
    struct Pair {
        const char* name;
        int language;                // position in the index
        std::vector<int> durations;  // of the SRT entries, in ms
        std::vector<bool> forced;
    };
    const std::vector<Pair> pairs = {
        {"one", 0, {1500, 1200, 1500}, {false, false, false}},
        {"two", 0, {1500, 1200, 1500}, {false, false, false}},
        {"two", 1, {1500, 1000}, {false, false}},
        {"forced", 0, {1500, 1200, 1000}, {false, false, true}},
    };
    for (const Pair& p : pairs) {
        SCOPED_TRACE(std::string(p.name) + " language " + std::to_string(p.language));
        const auto info = CNVobSubInfo::infoWithFile(
            testing_support::dataPath(QStringLiteral("subtitles/vobsub/%1.idx").arg(QLatin1String(p.name))));
        ASSERT_TRUE(info);
        QFile sub(info->subPath());
        ASSERT_TRUE(sub.open(QIODevice::ReadOnly));
        const CNVobSubStreamInfo& stream = info->streams()[std::size_t(p.language)];
        ASSERT_EQ(stream.subPos().size(), p.durations.size());
        for (std::size_t k = 0; k < p.durations.size(); ++k) {
            const auto packet = CNVobSubPacket::packetWithFile(&sub, stream.subPos()[k], stream.index());
            ASSERT_TRUE(packet);
            // Stop dates are whole 1024/90 ms steps; the re-encode rounds down once more.
            EXPECT_NEAR(packet->displayTime(), p.durations[k], 2 * 1024 / 90) << k;
            EXPECT_EQ(packet->forced(), p.forced[k]) << k;
            const QImage picture = packet->decodeWithInfo(*info);
            ASSERT_FALSE(picture.isNull());
            const CNVobSubPacket::Box r = packet->rect();
            EXPECT_EQ(picture.size(), QSize(r.width(), r.height()));
            EXPECT_GE(r.left, 0);
            EXPECT_LE(r.right, 720);
            EXPECT_GT(r.top, 400);  // bottom-aligned text
            EXPECT_LE(r.bottom, 576);
            // Cropped to its visible part: the first and last rows hold visible pixels.
            auto rowVisible = [&](int y) {
                for (int x = 0; x < picture.width(); ++x)
                    if (pixel(picture, x, y)[3] != 0) return true;
                return false;
            };
            EXPECT_TRUE(rowVisible(0));
            EXPECT_TRUE(rowVisible(picture.height() - 1));
        }
    }
}

TEST(VobSubPacketThreads, LanguagesDecodedAtOnceShareThePaletteCache) {
    const auto info =
        CNVobSubInfo::infoWithFile(testing_support::dataPath(QStringLiteral("subtitles/vobsub/two.idx")));
    ASSERT_TRUE(info);
    // Each thread decodes one language, as a loading stream does, from its own open file.
    auto decodeAll = [&](std::size_t language) {
        std::vector<QImage> pictures;
        QFile sub(info->subPath());
        if (!sub.open(QIODevice::ReadOnly)) return pictures;
        const CNVobSubStreamInfo& stream = info->streams()[language];
        for (const CNVobSubPos& pos : stream.subPos()) {
            auto packet = CNVobSubPacket::packetWithFile(&sub, pos, stream.index());
            pictures.push_back(packet ? packet->decodeWithInfo(*info) : QImage());
        }
        return pictures;
    };
    std::vector<QImage> first, second;
    std::thread a([&] {
        for (int round = 0; round < 20; ++round) first = decodeAll(0);
    });
    std::thread b([&] {
        for (int round = 0; round < 20; ++round) second = decodeAll(1);
    });
    a.join();
    b.join();
    EXPECT_EQ(first, decodeAll(0));
    EXPECT_EQ(second, decodeAll(1));
    EXPECT_EQ(first.size(), 3u);
    EXPECT_EQ(second.size(), 2u);
}
