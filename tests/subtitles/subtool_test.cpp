// cinelle-subtool, run as users run it.

#include "support/test_support.h"

#include <QFile>
#include <QProcess>
#include <QTemporaryDir>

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

// What a viewer meets in downloaded files: each fixture dumped with an encoding setting gives
// the entries the file holds (only the first entry's text is compared where it shows the case).
TEST(Subtool, ReadsDownloadedFilesAsTheViewerExpects) {
    struct Case {
        const char* file;
        const char* encoding;
        const char* header;      // how the dump begins
        const char* firstEntry;  // the first entry line, from its start
    };
    const char* const basicHeader =
        "{\"format\": 0, \"title\": \"srt_basic.srt\", \"streams\": 1, \"encoding\": 4}";
    const char* const basicEntry = "{\"start\": 1000, \"end\": 2500, \"text\": \"Hello\\nworld\"";
    const char* const wideEntry =
        "{\"start\": 1000, \"end\": 3000, \"text\": \"P\u0159\u00edli\u0161 \u017elu\u0165ou\u010dk\u00fd";
    const char* const wideEntry32 =
        "{\"start\": 1000, \"end\": 3000, \"text\": \"\u017dlu\u0165ou\u010dk\u00fd k\u016f\u0148\"";
    const Case cases[] = {
        // A UTF-16 or UTF-32 setting on a file that is not wide: the file is read as detected.
        {"srt_basic.srt", "10", basicHeader, basicEntry},
        {"srt_basic.srt", "0x94000100", basicHeader, basicEntry},
        {"srt_basic.srt", "0x90000100", basicHeader, basicEntry},
        {"srt_basic.srt", "0x8C000100", basicHeader, basicEntry},
        {"srt_basic.srt", "0x9C000100", basicHeader, basicEntry},
        // A wide file without mark: UTF-16 read little-endian, or in the byte order detection
        // finds whatever the setting says; UTF-32 as the setting says.
        {"utf16le_nobom.srt", "10",
         "{\"format\": 0, \"title\": \"utf16le_nobom.srt\", \"streams\": 1, \"encoding\": 2483028224}",
         wideEntry},
        {"utf16le_nobom.srt", "0x90000100",
         "{\"format\": 0, \"title\": \"utf16le_nobom.srt\", \"streams\": 1, \"encoding\": 2483028224}",
         wideEntry},
        {"utf32le_nobom.srt", "0x8C000100",
         "{\"format\": 0, \"title\": \"utf32le_nobom.srt\", \"streams\": 1, \"encoding\": 2617245952}",
         wideEntry32},
        // Multibyte encodings whose second byte may be "|": no character is lost, "|" still
        // starts a line (Shift JIS MicroDVD, Big 5 TMPlayer, GBK MicroDVD).
        {"sjis_pipes.sub", "8",
         "{\"format\": 1, \"title\": \"sjis_pipes.sub\", \"streams\": 1, \"encoding\": 8}",
         "{\"start\": 0, \"end\": 1042, \"text\": "
         "\"\u30dd\u30c3\u30d7\u30b3\u30fc\u30f3\\n\u4e8c\u884c\u76ee\""},
        {"big5_pipes.txt", "0x80000A03", "{\"format\": 3, \"title\": \"big5_pipes.txt\"",
         "{\"start\": 5000, \"end\": 9000, \"text\": \"\u54bd\u5589\\n\u541c\""},
        {"gbk_pipes.sub", "0x80000421", "{\"format\": 1, \"title\": \"gbk_pipes.sub\"",
         "{\"start\": 0, \"end\": 1042, \"text\": \"\u5104\u4eba\\n\u5255\""},
        // A wide file without mark under a one-byte setting is still read as wide (it used to
        // vanish, cut at its first NUL byte).
        {"utf16le_nobom.srt", "4",
         "{\"format\": 0, \"title\": \"utf16le_nobom.srt\", \"streams\": 1, \"encoding\": 2483028224}",
         wideEntry},
        {"utf16le_nobom.srt", "11",
         "{\"format\": 0, \"title\": \"utf16le_nobom.srt\", \"streams\": 1, \"encoding\": 2483028224}",
         wideEntry},
        // UTF-32 without mark: found by "Automatic", and its byte order whatever UTF-32 form
        // the setting names.
        {"utf32le_nobom.srt", "auto",
         "{\"format\": 0, \"title\": \"utf32le_nobom.srt\", \"streams\": 1, \"encoding\": 2617245952}",
         wideEntry32},
        {"utf32be_nobom.srt", "0x8C000100",
         "{\"format\": 0, \"title\": \"utf32be_nobom.srt\", \"streams\": 1, \"encoding\": 2550137088}",
         wideEntry32},
        {"utf32be_nobom.srt", "0x9C000100",
         "{\"format\": 0, \"title\": \"utf32be_nobom.srt\", \"streams\": 1, \"encoding\": 2550137088}",
         wideEntry32},
        // A byte a one-byte code page lacks shows as a replacement character; the line stays.
        {"cp1252_undefined.srt", "auto", "{\"format\": 0, \"title\": \"cp1252_undefined.srt\"",
         "{\"start\": 1000, \"end\": 2000, \"text\": \"Caf\u00e9 \ufffd cr\u00e8me\""},
        {"cp1252_undefined.srt", "12", "{\"format\": 0, \"title\": \"cp1252_undefined.srt\"",
         "{\"start\": 1000, \"end\": 2000, \"text\": \"Caf\u00e9 \ufffd cr\u00e8me\""},
        {"cp1251_undefined.srt", "11", "{\"format\": 0, \"title\": \"cp1251_undefined.srt\"",
         "{\"start\": 1000, \"end\": 2000, \"text\": \"\u0421\u044a\u0435\u0448\u044c \ufffd "
         "\u0435\u0449\u0451\""},
        // A SubRip file named .txt is SubRip.
        {"subrip_named.txt", "auto", "{\"format\": 0, \"title\": \"subrip_named.txt\"",
         "{\"start\": 1000, \"end\": 2000, \"text\": \"Text line\""},
    };
    for (const Case& c : cases) {
        const ToolRun run = subtool({"dump", fixture(c.file), "--encoding", c.encoding});
        const std::string what = std::string(c.file) + " --encoding " + c.encoding;
        ASSERT_EQ(run.exitCode, 0) << what << ": " << run.err.toStdString();
        const QStringList lines = run.out.split('\n', Qt::SkipEmptyParts);
        ASSERT_GE(lines.size(), 2) << what;
        EXPECT_TRUE(lines[0].startsWith(QString::fromUtf8(c.header)))
            << what << ": " << lines[0].toStdString();
        EXPECT_TRUE(lines[1].startsWith(QString::fromUtf8(c.firstEntry)))
            << what << ": " << lines[1].toStdString();
    }
}

// UTF-8 read as "Automatic" with one Windows Latin 1 byte in one entry: that entry shows, its
// stray byte read in the fallback encoding, and nothing else changes.
TEST(Subtool, AStrayByteCostsNoEntry) {
    const ToolRun run = subtool({"dump", fixture("stray_byte.srt")});
    ASSERT_EQ(run.exitCode, 0) << run.err.toStdString();
    EXPECT_EQ(run.out,
              QStringLiteral(
                  "{\"format\": 0, \"title\": \"stray_byte.srt\", \"streams\": 1, \"encoding\": 4}\n"
                  "{\"start\": 1000, \"end\": 2000, \"text\": \"Caf\u00e9 cr\u00e8me\", \"rect\": [0, 0, 0, "
                  "0], \"forced\": false}\n"
                  "{\"start\": 3000, \"end\": 4000, \"text\": \"na\u00efve \u2014 stray\", \"rect\": [0, "
                  "0, 0, 0], \"forced\": false}\n"
                  "{\"start\": 5000, \"end\": 6000, \"text\": \"\u00fcber \u00e9t\u00e9\", \"rect\": [0, "
                  "0, 0, 0], \"forced\": false}\n"));
    // Chosen as UTF-8, the line that is not UTF-8 still gives nothing.
    const ToolRun strict = subtool({"dump", fixture("stray_byte.srt"), "--encoding", "4"});
    EXPECT_FALSE(strict.out.contains(QStringLiteral("\"start\": 3000"))) << strict.out.toStdString();
    EXPECT_TRUE(strict.out.contains(QStringLiteral("\u00fcber")));
}

// A file refused for its size says why, and the run fails.
TEST(Subtool, AFileTooLargeSaysSo) {
    QTemporaryDir folder;
    ASSERT_TRUE(folder.isValid());
    const QString path = folder.filePath(QStringLiteral("huge.srt"));
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write("1\n00:00:01,000 --> 00:00:02,000\nHello\n\n");
    // Sparse: the size without the disk space.
    ASSERT_TRUE(file.resize(256LL * 1024 * 1024 + 1));
    file.close();
    const ToolRun run = subtool({"dump", path});
    EXPECT_EQ(run.exitCode, 1);
    EXPECT_TRUE(
        run.err.contains(QStringLiteral("ERROR: CNSubRipSubtitles: Unable to open subtitles file "
                                        "\"huge.srt\" for reading: larger than 256 MiB.")))
        << run.err.toStdString();
    EXPECT_EQ(run.out.count('\n'), 1);  // the header only
}

// The manual page renders the probe's object as the tool prints it.
TEST(Subtool, ManualPageShowsTheProbeObject) {
    QProcess groff;
    groff.start(QStringLiteral("groff"),
                {"-man", "-Tutf8", "-P-cbou", CINELLE_BINARY_DIR "/man/cinelle-subtool.1"});
    ASSERT_TRUE(groff.waitForFinished(30000));
    const QString page = QString::fromUtf8(groff.readAllStandardOutput());
    EXPECT_TRUE(page.contains(QStringLiteral("{\"format\": N, \"class\": \"...\", \"streams\": K}.")))
        << page.toStdString();
}

}  // namespace
