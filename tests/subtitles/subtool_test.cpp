// cinelle-subtool, run as users run it.

#include "support/test_support.h"

#include <QProcess>

#include <gtest/gtest.h>

namespace {

struct ToolRun {
    int exitCode = -1;
    QString out;
    QString err;
};

ToolRun subtool(const QStringList& arguments) {
    QProcess process;
    process.start(QStringLiteral(CINELLE_BINARY_DIR "/cinelle-subtool"), arguments);
    ToolRun run;
    if (!process.waitForFinished(30000)) return run;
    run.exitCode = process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1;
    run.out = QString::fromUtf8(process.readAllStandardOutput());
    run.err = QString::fromUtf8(process.readAllStandardError());
    return run;
}

QString fixture(const char* name) {
    return testing_support::dataPath(QStringLiteral("subtitles/") + name);
}

TEST(Subtool, DumpsHeaderAndEntriesAsJsonLines) {
    const ToolRun run = subtool({"dump", fixture("srt_crlf.srt")});
    ASSERT_EQ(run.exitCode, 0) << run.err.toStdString();
    EXPECT_EQ(
        run.out,
        "{\"format\": 0, \"title\": \"srt_crlf.srt\", \"streams\": 1, \"encoding\": 4}\n"
        "{\"start\": 1000, \"end\": 2000, \"text\": \"Line one\\r\\nLine two\", \"rect\": [0, 0, 0, 0], "
        "\"forced\": false}\n"
        "{\"start\": 3000, \"end\": 4000, \"text\": \"Padded\", \"rect\": [0, 0, 0, 0], \"forced\": "
        "false}\n");
    const ToolRun tags = subtool({"dump", fixture("srt_tags.srt")});
    ASSERT_EQ(tags.exitCode, 0);
    EXPECT_TRUE(tags.out.contains(
        "\"text\": \"<i>Hello</i> {\\\\an8}<font color=\\\"#ff0000\\\">red</font> &amp;\\n00:00:05,000 --> "
        "00:00:06,000\""))
        << tags.out.toStdString();
}

TEST(Subtool, DumpOptions) {
    const ToolRun scaled =
        subtool({"dump", fixture("sub_basic.sub"), "--timescale", "600", "--fps-index", "3"});
    ASSERT_EQ(scaled.exitCode, 0) << scaled.err.toStdString();
    const QStringList lines = scaled.out.split('\n', Qt::SkipEmptyParts);
    ASSERT_EQ(lines.size(), 4);
    EXPECT_TRUE(lines[0].startsWith("{\"format\": 1, \"title\": \"sub_basic.sub\""));
    EXPECT_TRUE(lines[2].startsWith("{\"start\": 240, \"end\": 840, \"text\": \"Hi\""));  // 400 and 1400 ms
    const ToolRun movieRate = subtool({"dump", fixture("sub_undefined_end.sub"), "--movie-fps", "50"});
    ASSERT_EQ(movieRate.exitCode, 0);
    EXPECT_TRUE(movieRate.out.contains("{\"start\": 2000, \"end\": 6000, \"text\": \"Text\""));
    const ToolRun cyrillic = subtool({"dump", fixture("cp1251.srt"), "--encoding", "11"});
    ASSERT_EQ(cyrillic.exitCode, 0);
    EXPECT_TRUE(cyrillic.out.startsWith(
        "{\"format\": 0, \"title\": \"cp1251.srt\", \"streams\": 1, \"encoding\": 11}"));
    EXPECT_TRUE(cyrillic.out.contains(QStringLiteral("Съешь")));
    const ToolRun automatic = subtool({"dump", fixture("cp1250.srt"), "--encoding", "auto"});
    EXPECT_TRUE(automatic.out.contains("\"encoding\": 15}"));
}

TEST(Subtool, ProbeNamesTheFormat) {
    const ToolRun run = subtool({"probe", fixture("microdvd.txt")});
    ASSERT_EQ(run.exitCode, 0);
    EXPECT_EQ(run.out, "{\"format\": 1, \"class\": \"CNMicroDVDSubtitles\", \"streams\": 1}\n");
}

TEST(Subtool, FailsClearly) {
    struct Case {
        QStringList arguments;
        int exitCode;
        const char* message;
    };
    const Case cases[] = {
        {{"dump", fixture("no_such_file.srt")}, 1, "no such file"},
        {{"probe", fixture("not_subtitles.txt")}, 1, "no subtitle format reads this file"},
        {{"dump", testing_support::dataPath("subtitles")}, 1, "not a regular file"},
        {{"dump", fixture("srt_basic.srt"), "--stream", "1"}, 1, "no stream 1"},
        {{"dump", fixture("srt_basic.srt"), "--timescale", "0"}, 2, "bad --timescale"},
        {{"dump", fixture("srt_basic.srt"), "--encoding", "305419896"}, 2, "no converter"},
        {{"dump", fixture("srt_basic.srt"), "--bogus", "1"}, 2, "unknown option"},
        {{"list", fixture("srt_basic.srt")}, 2, "unknown command"},
    };
    for (const Case& c : cases) {
        const ToolRun run = subtool(c.arguments);
        EXPECT_EQ(run.exitCode, c.exitCode) << c.arguments.join(' ').toStdString();
        EXPECT_TRUE(run.err.contains(c.message)) << run.err.toStdString();
        EXPECT_TRUE(run.out.isEmpty());
    }
}

}  // namespace
