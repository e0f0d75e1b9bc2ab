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
}

}  // namespace
