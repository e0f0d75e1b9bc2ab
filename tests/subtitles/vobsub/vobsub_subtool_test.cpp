// cinelle-subtool on VobSub pairs: a header per language stream, then its picture entries with
// their place, forced flag, size and hash, and the pictures themselves as PNG files.

#include "spu_writer.h"
#include "support/test_support.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

struct ToolRun {
    int exitCode = -1;
    std::vector<QJsonObject> lines;
    QString err;
};

ToolRun subtool(const QStringList& arguments) {
    QProcess process;
    process.start(QStringLiteral(CINELLE_BINARY_DIR "/cinelle-subtool"), arguments);
    ToolRun run;
    if (!process.waitForFinished(60000)) return run;
    run.exitCode = process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1;
    for (const QByteArray& line : process.readAllStandardOutput().split('\n')) {
        if (line.isEmpty()) continue;
        const QJsonDocument document = QJsonDocument::fromJson(line);
        EXPECT_TRUE(document.isObject()) << line.constData();
        run.lines.push_back(document.object());
    }
    run.err = QString::fromUtf8(process.readAllStandardError());
    return run;
}

QString pair(const char* name) {
    return testing_support::dataPath(QStringLiteral("subtitles/vobsub/%1.idx").arg(QLatin1String(name)));
}

QByteArray join(const std::vector<QByteArray>& parts);

bool isHeader(const QJsonObject& line) {
    return line.contains(QStringLiteral("format"));
}

TEST(VobSubSubtool, DumpsEveryLanguageStream) {
    const ToolRun run = subtool({"dump", pair("two")});
    ASSERT_EQ(run.exitCode, 0) << run.err.toStdString();
    ASSERT_EQ(run.lines.size(), 7u);
    EXPECT_EQ(run.lines[0],
              QJsonDocument::fromJson(R"({"format": 2, "title": "English, two.idx", "streams": 2,
                                                        "stream": 0, "language": "en"})")
                  .object());
    EXPECT_EQ(run.lines[4], QJsonDocument::fromJson(R"({"format": 2, "title": "German, two.idx", "streams": 2,
                                                        "stream": 1, "language": "de"})")
                                .object());
    // The start times of the SRT files the pair was made from.
    const std::vector<std::pair<size_t, int>> starts = {
        {1, 1000}, {2, 4000}, {3, 7500}, {5, 1500}, {6, 6000}};
    for (const auto& [line, start] : starts) {
        SCOPED_TRACE(line);
        const QJsonObject entry = run.lines[line];
        ASSERT_FALSE(isHeader(entry));
        EXPECT_EQ(entry["start"].toInt(), start);
        EXPECT_GT(entry["end"].toInt(), start);
        EXPECT_TRUE(entry["text"].isNull());
        EXPECT_FALSE(entry["forced"].toBool());
        const QJsonArray rect = entry["rect"].toArray();
        ASSERT_EQ(rect.size(), 4);
        // Unscaled: the rectangle has the picture's size; text sits low in the frame.
        EXPECT_EQ(rect[2].toInt(), entry["width"].toInt());
        EXPECT_EQ(rect[3].toInt(), entry["height"].toInt());
        EXPECT_GT(entry["width"].toInt(), 50);
        EXPECT_LT(rect[1].toInt(), 100);
        EXPECT_EQ(entry["sha256"].toString().size(), 64);
    }
    EXPECT_NE(run.lines[1]["sha256"], run.lines[2]["sha256"]);
}

TEST(VobSubSubtool, StreamOptionTimeScaleAndForcedFlags) {
    const ToolRun german = subtool({"dump", pair("two"), "--stream", "1"});
    ASSERT_EQ(german.exitCode, 0) << german.err.toStdString();
    ASSERT_EQ(german.lines.size(), 3u);
    EXPECT_EQ(german.lines[0]["language"].toString(), QStringLiteral("de"));
    EXPECT_EQ(german.lines[1]["start"].toInt(), 1500);

    const ToolRun forced = subtool({"dump", pair("forced"), "--timescale", "600"});
    ASSERT_EQ(forced.exitCode, 0) << forced.err.toStdString();
    ASSERT_EQ(forced.lines.size(), 4u);
    const int starts[] = {600, 2400, 4200};
    const bool flags[] = {false, false, true};
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(forced.lines[size_t(i) + 1]["start"].toInt(), starts[i]);
        EXPECT_EQ(forced.lines[size_t(i) + 1]["forced"].toBool(), flags[i]);
    }

    const ToolRun missing = subtool({"dump", pair("two"), "--stream", "2"});
    EXPECT_EQ(missing.exitCode, 1);
    EXPECT_TRUE(missing.err.contains("no stream 2 (the file has 2)")) << missing.err.toStdString();
}

TEST(VobSubSubtool, WritesEachPictureAsPng) {
    QTemporaryDir dir;
    const QString pngDir = dir.filePath(QStringLiteral("pictures"));
    const ToolRun run = subtool({"dump", pair("two"), "--png-dir", pngDir});
    ASSERT_EQ(run.exitCode, 0) << run.err.toStdString();
    const std::vector<std::pair<size_t, QString>> files = {
        {1, "entry-0-000000.png"}, {3, "entry-0-000002.png"}, {6, "entry-1-000001.png"}};
    for (const auto& [line, name] : files) {
        SCOPED_TRACE(name.toStdString());
        QImage png(QDir(pngDir).filePath(name));
        ASSERT_FALSE(png.isNull());
        // The file holds the very pixels the hash was made of.
        png = png.convertToFormat(QImage::Format_RGBA8888);
        EXPECT_EQ(png.width(), run.lines[line]["width"].toInt());
        EXPECT_EQ(png.height(), run.lines[line]["height"].toInt());
        QCryptographicHash hash(QCryptographicHash::Sha256);
        for (int y = 0; y < png.height(); ++y)
            hash.addData(
                QByteArrayView(reinterpret_cast<const char*>(png.constScanLine(y)), png.width() * 4));
        EXPECT_EQ(QString::fromLatin1(hash.result().toHex()), run.lines[line]["sha256"].toString());
    }
    EXPECT_EQ(QDir(pngDir).entryList(QDir::Files).size(), 5);
}

TEST(VobSubSubtool, HashesManyPicturesOfEverySize) {
    // More pictures than are hashed side by side, of many sizes, one with rows longer than the
    // pieces the hasher reads at a time (in an HD frame): every hash is that of the picture's
    // RGBA bytes, as its PNG file holds them.
    using namespace spu_writer;
    QTemporaryDir dir;
    QByteArray index =
        "# VobSub index file, v7 (do not modify this line!)\n"
        "size: 1920x1080\n"
        "palette: 000000, ffffff, 808080, 1a2b3c, ff0000, 00ff00, 0000ff, ffff00, "
        "ff00ff, 00ffff, 404040, c0c0c0, 800000, 008000, 000080, fedcba\n"
        "\nid: en, index: 0\n";
    QByteArray data;
    constexpr int kPictures = 40;
    for (int i = 0; i < kPictures; ++i) {
        const int w = i == 7 ? 1500 : 1 + (i * 37) % 300;
        const int h = 1 + (i * 13) % 40;
        Field top, bottom;
        for (int line = 0; line < h; ++line) {
            Field& field = line % 2 ? bottom : top;
            for (int x = 0, run = 0; x < w; ++run) {
                const int length = std::min(1 + (run * 7 + line + i) % 20, w - x);
                field.run(length, (run + line) % 4);
                x += length;
            }
            field.align();
        }
        const QByteArray commands = startDisplay(false) + colours(4, 3, 2, 1) + contrast(15, 15, 8, 0) +
                                    displayArea(10, 10 + w - 1, 20, 20 + h - 1);
        index += QStringLiteral("timestamp: 00:00:%1:000, filepos: %2\n")
                     .arg(i + 1, 2, 10, QLatin1Char('0'))
                     .arg(data.size(), 9, 16, QLatin1Char('0'))
                     .toLatin1();
        for (const QByteArray& b : blocks(0, unit(top.bytes(), bottom.bytes(), {Sequence{0, commands}})))
            data += b;
    }
    const QString idx = dir.filePath(QStringLiteral("many.idx"));
    for (const auto& [path, bytes] : {std::pair{idx, index}, std::pair{dir.filePath("many.sub"), data}}) {
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        ASSERT_EQ(file.write(bytes), bytes.size());
    }

    const QString pngDir = dir.filePath(QStringLiteral("pictures"));
    const ToolRun run = subtool({"dump", idx, "--png-dir", pngDir});
    ASSERT_EQ(run.exitCode, 0) << run.err.toStdString();
    ASSERT_EQ(run.lines.size(), size_t(kPictures) + 1);
    EXPECT_EQ(run.lines[8]["width"].toInt(), 1500);
    for (int i = 0; i < kPictures; ++i) {
        SCOPED_TRACE(i);
        const QJsonObject entry = run.lines[size_t(i) + 1];
        QImage png(QDir(pngDir).filePath(QStringLiteral("entry-0-%1.png").arg(i, 6, 10, QLatin1Char('0'))));
        ASSERT_FALSE(png.isNull());
        png = png.convertToFormat(QImage::Format_RGBA8888);
        EXPECT_EQ(png.width(), entry["width"].toInt());
        EXPECT_EQ(png.height(), entry["height"].toInt());
        QCryptographicHash hash(QCryptographicHash::Sha256);
        for (int y = 0; y < png.height(); ++y)
            hash.addData(
                QByteArrayView(reinterpret_cast<const char*>(png.constScanLine(y)), png.width() * 4));
        EXPECT_EQ(QString::fromLatin1(hash.result().toHex()), entry["sha256"].toString());
    }
    // Without PNG files (on fewer threads) the same.
    const ToolRun plain = subtool({"dump", idx});
    ASSERT_EQ(plain.exitCode, 0) << plain.err.toStdString();
    EXPECT_EQ(plain.lines, run.lines);

    // Without the hashes: every picture decoded all the same, its size and place as before.
    const ToolRun sizes = subtool({"dump", idx, "--no-digest"});
    ASSERT_EQ(sizes.exitCode, 0) << sizes.err.toStdString();
    ASSERT_EQ(sizes.lines.size(), run.lines.size());
    for (size_t i = 0; i < run.lines.size(); ++i) {
        SCOPED_TRACE(i);
        QJsonObject hashed = run.lines[i];
        EXPECT_EQ(hashed.contains("sha256"), i > 0);
        hashed.remove(QStringLiteral("sha256"));
        EXPECT_EQ(sizes.lines[i], hashed);
    }
    const ToolRun both = subtool({"dump", idx, "--no-digest", "--png-dir", pngDir});
    EXPECT_EQ(both.exitCode, 2);
    EXPECT_TRUE(both.err.contains("--no-digest excludes --png-dir")) << both.err.toStdString();
}

// Pairs a viewer meets damaged or written by other tools, each dumped: the entries' starts and
// what the log says. Every pair is made of small solid subpictures.
TEST(VobSubSubtool, DamagedTimedAndUnpaddedPairsAsTheViewerExpects) {
    using namespace spu_writer;
    const QByteArray head =
        "# VobSub index file, v7 (do not modify this line!)\nsize: 720x576\n"
        "palette: 000000, ffffff, 808080, 1a2b3c, ff0000, 00ff00, 0000ff, ffff00, "
        "ff00ff, 00ffff, 404040, c0c0c0, 800000, 008000, 000080, fedcba\n";
    // A unit of `lines` white lines, 40 pixels wide, with a stop command after 90 units (1024 ms);
    // 1,200 lines take two blocks.
    auto solid = [](int lines) {
        Field top, bottom;
        for (int y = 0; y < lines; ++y) (y % 2 ? bottom : top).fillLine(1);
        return unit(top.bytes(), bottom.bytes(),
                    {Sequence{0, startDisplay(false) + colours(3, 2, 1, 0) + contrast(15, 15, 15, 0) +
                                     displayArea(100, 139, 0, lines - 1)},
                     Sequence{90, stopDisplay()}});
    };
    // A pack of a program stream holding `piece` for substream 0x20, without padding: its PES
    // packet length says where it ends, and the next pack follows at once.
    auto unpadded = [](const QByteArray& piece) {
        QByteArray out("\x00\x00\x01\xBA\x44\x00\x04\x00\x04\x01\x01\x89\xC3\xF8\x00\x00\x01\xBD", 18);
        const int length = 2 + 1 + 5 + 1 + int(piece.size());
        out.append(char(length >> 8)).append(char(length & 0xFF));
        out.append("\x81\x80\x05\x21\x00\x01\x00\x01\x20", 9);
        return out + piece;
    };
    auto position = [](const char* time, qsizetype at) {
        return QStringLiteral("timestamp: %1, filepos: %2\n")
            .arg(QLatin1String(time))
            .arg(at, 9, 16, QLatin1Char('0'))
            .toLatin1();
    };
    struct Case {
        const char* name;
        QByteArray index;
        QByteArray data;
        std::vector<int> starts;
        const char* log;  // a line the log must hold, or ""
    };
    std::vector<Case> cases;
    {
        // The language names a substream the data file lacks: every subpicture is left out
        // (and looked for only up to the next one).
        QByteArray index = head + "id: en, index: 1\n", data;
        for (const char* t : {"00:00:01:000", "00:00:04:000", "00:00:07:000"}) {
            index += position(t, data.size());
            for (const QByteArray& b : blocks(0, solid(1200))) data += b;
        }
        cases.push_back({"wrong substream", index, data, {}, "Left out 3 of the 3 subpictures"});
    }
    {
        // A subpicture whose second block is missing: the next subpicture's blocks are not taken
        // for it, and that one still shows.
        const std::vector<QByteArray> cut = blocks(0, solid(1200));
        QByteArray index = head + "id: en, index: 0\n", data = cut.front();
        index += position("00:00:01:000", 0) + position("00:00:04:000", data.size());
        for (const QByteArray& b : blocks(0, solid(1200))) data += b;
        cases.push_back({"continuation missing", index, data, {4000}, "Left out 1 of the 2 subpictures"});
    }
    {
        // Times past the 32-bit range of milliseconds hold at its end instead of wrapping; a
        // delay adds in 64 bits. (700 hours is 2,520,000,000 ms.)
        QByteArray index = head + "id: en, index: 0\n", data;
        index += position("00:00:01:000", data.size());
        data += join(blocks(0, solid(2)));
        index += "delay: 600:00:00:000\n" + position("200:00:00:000", data.size());
        data += join(blocks(0, solid(2)));
        cases.push_back({"saturated times", index, data, {1000, 2147483647}, ""});
        QByteArray late = head + "id: en, index: 0\n" + position("700:00:00:000", 0);
        cases.push_back({"700 hours", late, join(blocks(0, solid(2))), {2147483647}, ""});
    }
    {
        // Packs one after the other without padding: a subpicture split over two short
        // packets, then one in a single packet.
        const QByteArray first = solid(1200);
        QByteArray index = head + "id: en, index: 0\n", data;
        index += position("00:00:01:000", data.size());
        data += unpadded(first.left(700)) + unpadded(first.mid(700));
        index += position("00:00:03:000", data.size());
        data += unpadded(solid(4));
        cases.push_back({"unpadded packs", index, data, {1000, 3000}, ""});
    }
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        QTemporaryDir dir;
        const QString idx = dir.filePath(QStringLiteral("pair.idx"));
        for (const auto& [path, bytes] :
             {std::pair{idx, c.index}, std::pair{dir.filePath(QStringLiteral("pair.sub")), c.data}}) {
            QFile file(path);
            ASSERT_TRUE(file.open(QIODevice::WriteOnly));
            ASSERT_EQ(file.write(bytes), bytes.size());
        }
        const ToolRun run = subtool({"dump", idx});
        ASSERT_EQ(run.exitCode, 0) << run.err.toStdString();
        ASSERT_FALSE(run.lines.empty());
        std::vector<int> starts;
        for (size_t k = 1; k < run.lines.size(); ++k) {
            starts.push_back(run.lines[k]["start"].toInt());
            EXPECT_EQ(run.lines[k]["width"].toInt(), 40);
        }
        EXPECT_EQ(starts, c.starts);
        EXPECT_TRUE(run.err.contains(QLatin1String(c.log))) << run.err.toStdString();
    }
}

QByteArray join(const std::vector<QByteArray>& parts) {
    QByteArray out;
    for (const QByteArray& p : parts) out += p;
    return out;
}

}  // namespace
