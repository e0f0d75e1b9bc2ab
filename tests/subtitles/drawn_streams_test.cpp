// Streams the movie player draws itself: ASS/SSA and WebVTT files found by the registry, and
// the tracks inside a movie, with their titles, character sets and what they ask to be drawn.

#include "subtitles_test_support.h"

#include "subtitles/drawn/ass_subtitles.h"
#include "subtitles/drawn/embedded_subtitles.h"
#include "subtitles/drawn/subtitle_drawing.h"
#include "subtitles/drawn/webvtt_subtitles.h"
#include "subtitles/string_encodings.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gmock/gmock.h>

using subtitles_test::fixture;
using subtitles_test::SubtitlesTest;

namespace {

// Records what a stream asks to be drawn.
class RecordingDrawing : public CNSubtitleDrawing {
  public:
    // Each override appends one string in a fixed wording, so a test can compare both the order of
    // the calls and their arguments; track 7 is recorded as "track 7".
    void drawSubtitleTrack(int32_t track) override { calls << QStringLiteral("track %1").arg(track); }
    void drawSubtitleFile(const QString& path, const QString& characterSet) override {
        // Keeps only the file name, because the temporary folder has a different path on each run.
        // The two-argument arg() fills both places in one pass, so a "%2" inside a file name would
        // stay as it is.
        calls << QStringLiteral("file %1 %2").arg(QFileInfo(path).fileName(), characterSet);
    }
    void stopDrawingSubtitles() override { calls << QStringLiteral("stop"); }
    void setDrawnSubtitleDelay(double seconds) override { calls << QStringLiteral("delay %1").arg(seconds); }
    QStringList calls;
};

// Gives each test its own temporary folder, removed with the fixture, in which files can be given
// the names and extensions that the registry and the titles depend on.
class DrawnStreams : public SubtitlesTest {
  protected:
    void SetUp() override {
        // The base fixture has to be set up first, as the streams created by the tests rely on it.
        SubtitlesTest::SetUp();
        ASSERT_TRUE(_dir.isValid());
    }
    // `name` in the temporary folder with the bytes of `content`.
    QString write(const QString& name, const QByteArray& content) {
        const QString path = _dir.filePath(name);
        QFile file(path);
        EXPECT_TRUE(file.open(QIODevice::WriteOnly));
        // The file is flushed and closed when the QFile goes out of scope, so the caller gets the
        // path of a complete file.
        file.write(content);
        return path;
    }
    // Puts a fixture under a new name, since the language in a title is taken from the name.
    // QFile::copy does not overwrite, so a name can be used once per test.
    QString copy(const char* trackFixture, const QString& name) {
        const QString path = _dir.filePath(name);
        EXPECT_TRUE(QFile::copy(fixture(trackFixture), path));
        return path;
    }
    // Returns null unless exactly one stream is found, so a test that asserts the pointer also
    // refuses a file that yields two.
    std::shared_ptr<CNSubtitles> streamOf(const QString& path) {
        auto streams = CNSubtitles::subtitlesWithFilePath(path, CNSubtitlesOwner(1000, 25.0f));
        return streams.size() == 1 ? streams.front() : nullptr;
    }

    QTemporaryDir _dir;
};

// Ends after an empty events section: recognition needs the section header at the start, not any
// dialogue.
const QByteArray kASS = "[Script Info]\nScriptType: v4.00+\n\n[Events]\n";
const QByteArray kSubRip = "1\n00:00:01,000 --> 00:00:02,000\nLine\n";

}  // namespace

TEST_F(DrawnStreams, TheRegistryFindsASSSSAAndWebVTTByExtensionAndContent) {
    EXPECT_EQ(CNSubtitles::typeForExtension("ass"), kCNASSSubtitlesType);
    EXPECT_EQ(CNSubtitles::typeForExtension("ssa"), kCNASSSubtitlesType);
    EXPECT_EQ(CNSubtitles::typeForExtension("vtt"), kCNWebVTTSubtitlesType);
    EXPECT_THAT(CNSubtitles::subtitleUnfilteredFileTypes(), ::testing::IsSupersetOf({"ass", "ssa", "vtt"}));
    EXPECT_FALSE(CNSubtitles::classForType(kCNEmbeddedSubtitlesType));  // not a file format

    // The b.ssa case shows that a blank line, spaces around the header, lower case and CRLF are
    // all accepted for ASS. WebVTT is stricter: its signature must open the first line, so the
    // blank line in g.vtt is enough to refuse it, and a letter straight after it refuses f.vtt.
    const struct {
        const char* name;
        QByteArray content;
        int32_t type;  // -1: no stream
    } cases[] = {
        {"a.ass", kASS, kCNASSSubtitlesType},
        {"b.ssa", "\n  [script info]  \r\nTitle: old\n", kCNASSSubtitlesType},
        {"c.ass", "\xEF\xBB\xBF" + kASS, kCNASSSubtitlesType},
        {"d.vtt", "WEBVTT\n\n00:01.000 --> 00:02.000\nHi\n", kCNWebVTTSubtitlesType},
        {"e.vtt", "\xEF\xBB\xBFWEBVTT - with a header\n", kCNWebVTTSubtitlesType},
        {"f.vtt", "WEBVTTX\n", -1},
        {"g.vtt", "\nWEBVTT\n", -1},
        {"h.ass", "Title: no section\n[Script Info]\n", -1},
        // Found under another extension, and another format under these.
        {"i.txt", kASS, kCNASSSubtitlesType},
        {"j.ass", kSubRip, kCNSubRipSubtitlesType},
        {"k.vtt", kSubRip, kCNSubRipSubtitlesType},
    };
    for (const auto& c : cases) {
        const auto streams = CNSubtitles::subtitlesWithFilePath(write(QLatin1String(c.name), c.content),
                                                                CNSubtitlesOwner(1000, 25.0f));
        // No stream is turned into -1 before the comparison, because front() must not be called on
        // an empty vector.
        EXPECT_EQ(streams.empty() ? -1 : streams.front()->type(), c.type) << c.name;
    }
}

TEST_F(DrawnStreams, AFileStreamHoldsNoEntriesAndAsksForItsFileInItsCharacterSet) {
    RecordingDrawing drawing;
    // Both "fr" and "fre" before the extension give French, while "2019" is no language and leaves
    // just the file name as the title. The character set follows the chosen encoding for ASS, with
    // detection for Automatic, but cues.vtt is drawn as UTF-8 even when Windows CP1251 is asked
    // for.
    const struct {
        const char* fixture;
        const char* name;
        uint32_t encoding;
        const char* title;
        const char* drawn;
    } cases[] = {
        {"tracks/beside.ass", "movie.fr.ass", kCNUTF8StringEncoding, "French, movie.fr.ass",
         "movie.fr.ass UTF-8"},
        {"tracks/beside.ass", "movie.fre.ssa", kCNUTF8StringEncoding, "French, movie.fre.ssa",
         "movie.fre.ssa UTF-8"},
        {"tracks/cp1251.ass", "movie.ass", kCNAutomaticStringEncoding, "movie.ass", "movie.ass CP1251"},
        {"tracks/cp1251.ass", "movie.ru.ass", kCNWindowsCP1251StringEncoding, "Russian, movie.ru.ass",
         "movie.ru.ass CP1251"},
        {"tracks/cues.vtt", "movie.2019.vtt", kCNWindowsCP1251StringEncoding, "movie.2019.vtt",
         "movie.2019.vtt UTF-8"},
        {"tracks/cues.vtt", "movie.en.vtt", kCNAutomaticStringEncoding, "English, movie.en.vtt",
         "movie.en.vtt UTF-8"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        auto stream = streamOf(copy(c.fixture, QLatin1String(c.name)));
        ASSERT_TRUE(stream);
        EXPECT_TRUE(stream->isDrawnByPlayer());
        EXPECT_FALSE(stream->isTextBased());
        EXPECT_FALSE(stream->isImageBased());
        stream->preloadWithEncoding(c.encoding, 0);
        // Loaded does not mean that there are entries: the player draws the text itself, so the
        // count stays 0 and a lookup at any time has nothing to return.
        EXPECT_TRUE(stream->isLoaded());
        EXPECT_EQ(stream->count(), 0u);
        EXPECT_EQ(stream->subtitleForTime(1500), nullptr);
        EXPECT_EQ(stream->title(), QLatin1String(c.title));
        // The recorder is shared by all cases, and the comparison below is with a list of exactly
        // one call.
        drawing.calls.clear();
        // The cast is not checked at run time; it relies on the stream being of a kind drawn by
        // the player, as isDrawnByPlayer() reports above.
        static_cast<CNPlayerDrawnSubtitles&>(*stream).drawWith(drawing);
        EXPECT_EQ(drawing.calls, QStringList{QStringLiteral("file ") + QLatin1String(c.drawn)});
    }

    testing_support::LogCapture log;
    // Built directly, because the registry returns no stream for a file that does not exist.
    auto gone = std::make_shared<CNASSSubtitles>(_dir.filePath(QStringLiteral("gone.ass")),
                                                 CNSubtitlesOwner(1000, 25));
    gone->preload();
    EXPECT_TRUE(
        log.contains(QStringLiteral("ERROR: CNASSSubtitles: Unable to open subtitles file \"gone.ass\"")));
}

TEST_F(DrawnStreams, EmbeddedTracksAreNamedByLanguageTitleAndFlags) {
    using platform::MovieTrack;
    // Fills in the fields that the cases vary and leaves the rest of the track at its defaults.
    auto track = [](int id, const char* language, const char* title, bool forced) {
        MovieTrack t;
        t.type = platform::MovieTrackType::Subtitle;
        t.id = id;
        t.language = QLatin1String(language);
        t.title = QLatin1String(title);
        t.forced = forced;
        return t;
    };
    // The language name comes first, with the track title and "Forced" in brackets. A title equal
    // to the language name is dropped, so track 4 is not "German (German)". Without a known
    // language the title stands alone, and without either the id is used: "xqz" is unknown, which
    // makes track 8 "Track 8".
    const struct {
        MovieTrack track;
        const char* title;
    } cases[] = {
        {track(1, "eng", "", false), "English, embedded"},
        {track(2, "eng", "", true), "English (Forced), embedded"},
        {track(3, "fra", "Styled", false), "French (Styled), embedded"},
        {track(4, "deu", "German", false), "German, embedded"},
        {track(5, "spa", "Commentary", true), "Spanish (Commentary, Forced), embedded"},
        {track(6, "", "Signs", false), "Signs, embedded"},
        {track(7, "", "", false), "Track 7, embedded"},
        {track(8, "xqz", "", false), "Track 8, embedded"},
    };
    // Not cleared between the cases, so the first and last calls can be checked after the loop.
    RecordingDrawing drawing;
    testing_support::LogCapture log;
    for (const auto& c : cases) {
        CNEmbeddedSubtitles stream(QStringLiteral("/movies/film.mkv"), CNSubtitlesOwner(1000, 25), c.track);
        EXPECT_EQ(stream.title(), QLatin1String(c.title));
        EXPECT_EQ(stream.type(), kCNEmbeddedSubtitlesType);
        // The track id doubles as the stream index, and it is also the number handed to the
        // drawing, as "track 1" and "track 8" show below.
        EXPECT_EQ(stream.streamIndex(), c.track.id);
        EXPECT_EQ(stream.path(), QStringLiteral("/movies/film.mkv"));
        EXPECT_EQ(stream.isForced(), c.track.forced);
        // The test provides no movie at that path; preload() must still log no error, which the
        // count after the loop verifies.
        stream.preload();
        EXPECT_EQ(stream.subtitleForTime(1000), nullptr);
        stream.drawWith(drawing);
    }
    EXPECT_EQ(drawing.calls.first(), QStringLiteral("track 1"));
    EXPECT_EQ(drawing.calls.last(), QStringLiteral("track 8"));
    EXPECT_EQ(log.count(QStringLiteral("ERROR: ")), 0);  // an unknown language is no error
}
