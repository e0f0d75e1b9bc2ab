// cinelle-subtool on VobSub pairs: a header per language stream, then its picture entries with
// their place, forced flag, size and hash, and the pictures themselves as PNG files.

#include "support/test_support.h"

#include <QCryptographicHash>
#include <QDir>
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

}  // namespace
