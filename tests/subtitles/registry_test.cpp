// The format registry: extensions, probing order and the content tests.

#include "subtitles_test_support.h"

#include "subtitles/formats/microdvd.h"
#include "subtitles/formats/subrip.h"
#include "subtitles/formats/tmplayer.h"
#include "subtitles/string_encodings.h"
#include "subtitles/subtitle_file.h"

#include <QDir>
#include <QTemporaryDir>

#include <gmock/gmock.h>

using subtitles_test::fixture;
using subtitles_test::SubtitlesTest;

namespace {

class Registry : public SubtitlesTest {
  protected:
    int32_t typeOf(const QString& path) {
        const auto streams = CNSubtitles::subtitlesWithFilePath(path, CNSubtitlesOwner(1000, 25.0f));
        return streams.empty() ? -1 : streams.front()->type();
    }
};

TEST_F(Registry, ExtensionMapGivesTxtToTMPlayer) {
    EXPECT_THAT(CNSubtitles::subtitleUnfilteredFileTypes(), ::testing::IsSupersetOf({"srt", "sub", "txt"}));
    EXPECT_EQ(CNSubtitles::typeForExtension("srt"), 0);
    EXPECT_EQ(CNSubtitles::typeForExtension("sub"), 1);
    EXPECT_EQ(CNSubtitles::typeForExtension("txt"), 3);
    EXPECT_EQ(CNSubtitles::typeForExtension("SRT"), -1);  // compared exactly
    EXPECT_EQ(CNSubtitles::typeForExtension("smi"), -1);
    ASSERT_TRUE(CNSubtitles::classForType(0));
    EXPECT_STREQ(CNSubtitles::classForType(0)->className(), "CNSubRipSubtitles");
    EXPECT_STREQ(CNSubtitles::classForType(3)->className(), "CNTMPlayerSubtitles");
    EXPECT_FALSE(CNSubtitles::classForType(6));
}

TEST_F(Registry, ProbingOrder) {
    struct Case {
        const char* file;
        int32_t type;
    };
    const Case cases[] = {
        {"capitals.SRT", 0},      // no map entry for "SRT": the fixed order finds SubRip
        {"microdvd.txt", 1},      // TMPlayer refuses it, MicroDVD is tried before it
        {"subrip_named.txt", 0},  // SubRip's content test goes first for "txt"
        {"srt_basic.srt", 0},
        {"sub_basic.sub", 1},
        {"tmp_basic.txt", 3},
        {"utf16le_bom.srt", 0},  // content tests see the converted text
        {"not_subtitles.txt", -1},
        {"srt_long_header.srt", -1},  // no timing line among the first 20 lines
        // The strict signatures go before SubRip's and TMPlayer's loose tests, whatever the name.
        {"webvtt_named.srt", 5},
        {"webvtt_named.txt", 5},
        {"ass_named.txt", 4},
        {"srt_dots.txt", 0},
    };
    for (const Case& c : cases) EXPECT_EQ(typeOf(fixture(c.file)), c.type) << c.file;
    EXPECT_EQ(typeOf(QString()), -1);
    EXPECT_EQ(typeOf(fixture("no_such_file.srt")), -1);
    EXPECT_EQ(typeOf(testing_support::dataPath("subtitles")), -1);  // a folder
}

TEST_F(Registry, StreamsAreNamedAfterTheirFile) {
    const auto streams =
        CNSubtitles::subtitlesWithFilePath(fixture("srt_basic.srt"), CNSubtitlesOwner(1000, 25.0f));
    ASSERT_EQ(streams.size(), 1u);
    EXPECT_EQ(streams[0]->title(), "srt_basic.srt");
    EXPECT_EQ(streams[0]->path(), fixture("srt_basic.srt"));
    EXPECT_EQ(streams[0]->streamIndex(), 0);
    EXPECT_FALSE(streams[0]->isThreaded());
    EXPECT_FALSE(streams[0]->isImageBased());
    EXPECT_FALSE(streams[0]->isLoaded());
}

// The content tests on texts: a table of first lines.
TEST(ContentTests, OnFirstLines) {
    struct Case {
        const char* text;
        bool subrip, microdvd, tmplayer;
    };
    const Case cases[] = {
        {"1\n00:00:01,000 --> 00:00:02,000\nx\n", true, false, true},
        {"00:00:01,000-->00:00:02,000\n", true, false, true},    // white space may be absent
        {"00:00:01.000 --> 00:00:02.000\n", true, false, true},  // a full stop before the milliseconds
        {"00:00:01.000 --> 00:00:02,000\n", true, false, true},
        {"00:00:01;000 --> 00:00:02,000\n", false, false, true},
        {"{1}{2}x\n", false, true, false},
        {"{100}{}x\n", false, true, false},
        {"{100}\n", false, true, false},
        {" {100}{200}x\n", false, false, false},
        {"{x}{200}\n", false, false, false},
        {"00:00:05:Hello\n", false, false, true},
        {" 0:0:5=Hello\n", false, false, true},
        {"00:00:05,1=First\n", false, false, true},
        {"12:34\n", false, false, false},
        {"", false, false, false},
    };
    for (const Case& c : cases) {
        const QByteArray bytes(c.text);
        CNSubtitleFile a(bytes, kCNUTF8StringEncoding), b(bytes, kCNUTF8StringEncoding),
            d(bytes, kCNUTF8StringEncoding);
        EXPECT_EQ(CNSubRipSubtitles::isContentValid(a), c.subrip) << c.text;
        EXPECT_EQ(CNMicroDVDSubtitles::isContentValid(b), c.microdvd) << c.text;
        EXPECT_EQ(CNTMPlayerSubtitles::isContentValid(d), c.tmplayer) << c.text;
    }
}

// The content tests give up after 20 lines, also when a line is longer than a piece.
TEST(ContentTests, StopAfterTwentyPieces) {
    QByteArray twenty;
    for (int i = 0; i < 19; ++i) twenty += "x\n";
    const QByteArray timing = "00:00:01,000 --> 00:00:02,000\n";
    CNSubtitleFile within(twenty + timing, kCNUTF8StringEncoding);
    EXPECT_TRUE(CNSubRipSubtitles::isContentValid(within));
    CNSubtitleFile beyond(twenty + "x\n" + timing, kCNUTF8StringEncoding);
    EXPECT_FALSE(CNSubRipSubtitles::isContentValid(beyond));
    // One 19,000-byte line is 20 pieces.
    CNSubtitleFile longLine(QByteArray(19000, 'x') + "\n" + timing, kCNUTF8StringEncoding);
    EXPECT_FALSE(CNSubRipSubtitles::isContentValid(longLine));
}

TEST(SubtitleFile, PiecesAreLinesOfAtMost999Bytes) {
    QByteArray bytes = QByteArray(999, 'a') + "\n" + QByteArray(998, 'b') + "\r\n" + "tail";
    CNSubtitleFile file(bytes, kCNUTF8StringEncoding);
    std::string_view piece;
    ASSERT_TRUE(file.readPiece(&piece));
    EXPECT_EQ(piece.size(), 999u);  // the line feed did not fit
    ASSERT_TRUE(file.readPiece(&piece));
    EXPECT_EQ(piece, "\n");
    ASSERT_TRUE(file.readPiece(&piece));
    EXPECT_EQ(piece.size(), 999u);
    EXPECT_EQ(piece.back(), '\r');
    ASSERT_TRUE(file.readPiece(&piece));
    EXPECT_EQ(piece, "\n");
    EXPECT_FALSE(file.atEnd());
    ASSERT_TRUE(file.readPiece(&piece));
    EXPECT_EQ(piece, "tail");
    EXPECT_TRUE(file.atEnd());  // the read ran into the end
    EXPECT_FALSE(file.readPiece(&piece));
}

}  // namespace

namespace {

// A character cut in two by the piece size is whole again: the pieces of one line are joined
// before they are decoded, whether UTF-8 was chosen or detected, also where "|" splits the text.
TEST_F(Registry, CharacterCutByThePieceSizeIsWholeAgain) {
    struct Case {
        const CNSubtitlesClass& format;
        QByteArray text;
        uint32_t encoding;
        QString entry;
    };
    const QByteArray subrip =
        "1\n00:00:01,000 --> 00:00:02,000\n" + QByteArray(998, 'a') + "\xC3\xA9\nok\n\n";
    const QString subripEntry = QString(998, 'a') + QStringLiteral("\u00e9\nok");
    const Case cases[] = {
        {CNSubRipSubtitles::formatClass(), subrip, kCNUTF8StringEncoding, subripEntry},
        {CNSubRipSubtitles::formatClass(), subrip, kCNAutomaticStringEncoding, subripEntry},
        {CNMicroDVDSubtitles::formatClass(), "{1}{2}" + QByteArray(993, 'b') + "\xC3\xA9|x\n",
         kCNAutomaticStringEncoding, QString(993, 'b') + QStringLiteral("\u00e9\nx")},
        {CNTMPlayerSubtitles::formatClass(), "00:00:01:" + QByteArray(990, 'c') + "\xC3\xA9\n",
         kCNUTF8StringEncoding, QString(990, 'c') + QStringLiteral("\u00e9")},
    };
    for (const Case& c : cases) {
        auto stream = c.format.newStream("/nonexistent/cut", CNSubtitlesOwner(1000, 25.0f));
        stream->loadFromData(c.text, c.encoding, 3);
        ASSERT_EQ(stream->count(), 1u) << c.format.className() << " " << c.encoding;
        EXPECT_EQ(stream->subtitles()[0]->text(), c.entry) << c.format.className() << " " << c.encoding;
    }
}

}  // namespace
