// The tracks of a movie as probed, and the player drawing, delaying and choosing them (real
// libavformat and libmpv without picture or sound).

#include "platform/movie/movie_tracks.h"
#include "platform/movie/movie_handle.h"
#include "platform/movie/movie_player.h"
#include "platform/movie/movie_player_tracks.h"
#include "platform/window/native_display.h"

#include "support/test_support.h"

#include <gtest/gtest.h>

#include <mpv/client.h>

using namespace platform;
using testing_support::dataPath;
using testing_support::headless;
using testing_support::kEventDeadline;
using testing_support::mediaPath;
using testing_support::waitUntil;

namespace {

// Opens sample movies, compares the probed track list with a table, and then drives a MoviePlayer
// through a MoviePlayerTracks bound to it. The usual path is openClip, setMovie, a choice on the
// tracks object and a wait for isLoaded; choices may come before the load ends and must still hold
// after it. Results are read from the tracks object's own answers and from mpv's properties, so
// that a difference between the two is noticed. openClip records a failed open but still returns
// its handle, which may be null.
std::unique_ptr<MovieHandle> openClip(const QString& name) {
    int error = -1;
    auto movie = MovieHandle::open(QUrl::fromLocalFile(mediaPath(name)), &error);
    EXPECT_EQ(error, kMovieNoError) << name.toStdString();
    return movie;
}

QString property(MoviePlayer& player, const char* name) {
    // mpv hands over an allocated string that must go back through mpv_free, or null when the
    // property cannot be read. Null becomes an empty text, so callers cannot tell a missing
    // property from an empty one; mpv_free accepts null.
    char* value = mpv_get_property_string(player.mpvHandle(), name);
    const QString text = value ? QString::fromUtf8(value) : QString();
    mpv_free(value);
    return text;
}

// The subtitle text the player shows at `time` (ms), the movie paused there: read once the seek
// there has ended and the text is `expected` (a track just chosen takes the player a moment
// longer), or at the deadline when it does not come.
QString subtitleTextAt(MoviePlayer& player, MovieHandle& movie, int32_t time, const QString& expected) {
    bool jumped = false;
    movie.callMeWhenTimeJumps([&] { jumped = true; });
    movie.setTime(time);
    waitUntil([&] { return jumped && std::abs(player.pictureTime() - time) <= 40; }, kEventDeadline);
    movie.cancelJumpCallback();
    waitUntil([&] { return property(player, "sub-text") == expected; }, kEventDeadline);
    return property(player, "sub-text");
}

// Waits until the player has answered every request of `tracks`.
bool settled(const MoviePlayerTracks& tracks) {
    return waitUntil([&] { return tracks.isSettled(); }, 30);
}

// Waits until `value()` is `expected`, which the player reports a moment after a change.
#define EXPECT_BECOMES(value, expected) \
    EXPECT_TRUE(waitUntil([&] { return (value) == (expected); }, 30)) << (value)

#define EXPECT_TEXT_AT(player, movie, time, expected) \
    EXPECT_EQ(subtitleTextAt(player, movie, time, expected), expected)

const QString kTracksMovie = QStringLiteral("tracks.mkv");

}  // namespace

TEST(MovieTracks, ProbedTracksKeepTheirKindNumberLanguageAndFlags) {
    // The id counts from 1 within a type, while the stream index counts from 0 across the file: in
    // tracks.mkv the first subtitle track has id 1 but stream index 3, after one video and two
    // audio streams.
    struct Expected {
        MovieTrackType type;
        int id;
        const char* language;
        const char* title;
        const char* codec;
        const char* layout;
        bool isDefault;
        bool forced;
        bool bitmap;
    };
    const struct Case {
        const char* file;
        std::vector<Expected> tracks;
    } cases[] = {
        {"tracks.mkv",
         {
             {MovieTrackType::Video, 1, "", "", "h264", "", false, false, false},
             {MovieTrackType::Audio, 1, "eng", "", "aac", "stereo", true, false, false},
             {MovieTrackType::Audio, 2, "fra", "", "ac3", "5.1", false, false, false},
             {MovieTrackType::Subtitle, 1, "eng", "", "subrip", "", true, false, false},
             {MovieTrackType::Subtitle, 2, "fra", "Styled", "ass", "", false, false, false},
             {MovieTrackType::Subtitle, 3, "eng", "", "dvd_subtitle", "", false, true, true},
         }},
        {"movtext.mp4",
         {
             {MovieTrackType::Video, 1, "", "", "h264", "", true, false, false},
             {MovieTrackType::Subtitle, 1, "eng", "", "mov_text", "", true, false, false},
         }},
        {"clip25.mp4",
         {
             {MovieTrackType::Video, 1, "", "", "h264", "", true, false, false},
             {MovieTrackType::Audio, 1, "", "", "aac", "mono", true, false, false},
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.file);
        auto movie = openClip(QString::fromLatin1(c.file));
        ASSERT_TRUE(movie);
        const MovieTrackList& tracks = movie->tracks();
        ASSERT_EQ(tracks.size(), c.tracks.size());
        for (size_t i = 0; i < tracks.size(); ++i) {
            SCOPED_TRACE(i);
            const Expected& e = c.tracks[i];
            EXPECT_EQ(tracks[i].type, e.type);
            EXPECT_EQ(tracks[i].id, e.id);
            EXPECT_EQ(tracks[i].streamIndex, static_cast<int>(i));
            EXPECT_EQ(tracks[i].language, QLatin1String(e.language));
            EXPECT_EQ(tracks[i].title, QLatin1String(e.title));
            EXPECT_EQ(tracks[i].codec, QLatin1String(e.codec));
            EXPECT_EQ(tracks[i].channelLayout, QLatin1String(e.layout));
            // The container's default flag of the video and of subtitles differ by container;
            // audio and subtitles are what the player's choices use.
            if (e.type != MovieTrackType::Video) {
                EXPECT_EQ(tracks[i].isDefault, e.isDefault);
            }
            EXPECT_EQ(tracks[i].forced, e.forced);
            EXPECT_EQ(tracks[i].isBitmap, e.bitmap);
        }
    }
    auto movie = openClip(kTracksMovie);
    EXPECT_EQ(movieTracksOfType(movie->tracks(), MovieTrackType::Subtitle).size(), 3u);
    EXPECT_EQ(movieTracksOfType(movie->tracks(), MovieTrackType::Audio).back().channels, 6);
}

TEST(MovieTracks, ACutMovieStillListsItsTracks) {
    auto movie = openClip(QStringLiteral("truncated_tracks.mkv"));
    ASSERT_TRUE(movie);
    EXPECT_EQ(movieTracksOfType(movie->tracks(), MovieTrackType::Subtitle).size(), 3u);
}

TEST(MovieTracks, LanguageCodesAndCodecNames) {
    // The code as given comes first, trimmed and in lower case, followed by its other forms: "FRA
    // " gives fra, fr, fre. The order matters to the comparison. A code without known relatives
    // gives just itself.
    const struct {
        const char* code;
        QStringList forms;
    } languages[] = {
        {"fr", {"fr", "fra", "fre"}},
        {"fre", {"fre", "fr", "fra"}},
        {"FRA ", {"fra", "fr", "fre"}},
        {"de", {"de", "deu", "ger"}},
        {"en", {"en", "eng"}},
        {"eng", {"eng", "en"}},
        {"qqq", {"qqq"}},
    };
    for (const auto& l : languages) EXPECT_EQ(languageCodeForms(QLatin1String(l.code)), l.forms) << l.code;
    EXPECT_EQ(terminologyLanguageCode(QStringLiteral("GER")), QStringLiteral("deu"));
    EXPECT_EQ(terminologyLanguageCode(QStringLiteral("spa")), QStringLiteral("spa"));

    const struct {
        const char* codec;
        const char* name;
    } codecs[] = {{"ac3", "AC-3"},      {"eac3", "E-AC-3"},           {"pcm_s16le", "PCM"},
                  {"subrip", "SubRip"}, {"hdmv_pgs_subtitle", "PGS"}, {"speex", "SPEEX"}};
    for (const auto& c : codecs)
        EXPECT_EQ(movieTrackCodecDisplayName(QLatin1String(c.codec)), QLatin1String(c.name)) << c.codec;
}

TEST(MovieTracks, ATrackChosenBeforeLoadingIsDrawnAndTheNextMovieStartsWithout) {
    MoviePlayer player(headless().player);
    ASSERT_TRUE(player.isValid());
    MoviePlayerTracks tracks(&player);
    auto first = openClip(kTracksMovie);
    player.setMovie(first.get());
    tracks.showSubtitleTrack(2);
    tracks.selectAudioTrack(2);
    EXPECT_EQ(tracks.selectedAudioTrack(), 2);  // the choice, before the file has loaded
    ASSERT_TRUE(waitUntil([&] { return player.isLoaded(); }, testing_support::kEventDeadline));
    EXPECT_BECOMES(tracks.shownSubtitleTrack(), 2);
    EXPECT_EQ(property(player, "current-tracks/sub/codec"), QStringLiteral("ass"));
    EXPECT_EQ(tracks.selectedAudioTrack(), 2);
    EXPECT_EQ(property(player, "current-tracks/audio/codec"), QStringLiteral("ac3"));
    EXPECT_TEXT_AT(player, *first, 4000, QStringLiteral("LIGNE EN HAUT"));

    // The player reads the present time again after the switch (a seek there); a seek in
    // between would be taken past the next keyframe by the player.
    bool reread = false;
    first->callMeWhenTimeJumps([&] { reread = true; });
    tracks.showSubtitleTrack(1);
    ASSERT_TRUE(waitUntil([&] { return reread; }, kEventDeadline));
    EXPECT_TEXT_AT(player, *first, 2000, QStringLiteral("EMBEDDED ENGLISH LINE"));
    tracks.hideSubtitles();
    EXPECT_BECOMES(tracks.shownSubtitleTrack(), 0);
    EXPECT_TEXT_AT(player, *first, 2100, QString());

    // A movie nothing was chosen for: no player-drawn subtitles (although its first subtitle
    // track is flagged default) and the default audio track.
    tracks.showSubtitleTrack(1);
    auto second = openClip(kTracksMovie);
    player.setMovie(second.get());
    ASSERT_TRUE(waitUntil([&] { return player.isLoaded(); }, testing_support::kEventDeadline));
    ASSERT_TRUE(settled(tracks));
    EXPECT_BECOMES(tracks.shownSubtitleTrack(), 0);
    EXPECT_BECOMES(tracks.selectedAudioTrack(), 1);
    EXPECT_TEXT_AT(player, *second, 2000, QString());
}

TEST(MovieTracks, SubtitleFilesAreAddedOnceAndReadInTheirCharacterSet) {
    MoviePlayer player(headless().player);
    MoviePlayerTracks tracks(&player);
    auto movie = openClip(kTracksMovie);
    player.setMovie(movie.get());
    const QString cues = dataPath(QStringLiteral("subtitles/tracks/cues.vtt"));
    tracks.showSubtitleFile(cues, QStringLiteral("auto"));
    ASSERT_TRUE(waitUntil([&] { return player.isLoaded(); }, testing_support::kEventDeadline));
    // After the movie's own three subtitle tracks.
    EXPECT_BECOMES(tracks.shownSubtitleTrack(), 4);
    EXPECT_TEXT_AT(player, *movie, 1500, QStringLiteral("WEBVTT CUE LINE"));

    tracks.showSubtitleTrack(1);
    EXPECT_BECOMES(tracks.shownSubtitleTrack(), 1);
    tracks.showSubtitleFile(cues, QStringLiteral("auto"));
    ASSERT_TRUE(settled(tracks));
    EXPECT_BECOMES(tracks.shownSubtitleTrack(), 4);  // the same track again, not a second copy
    EXPECT_EQ(property(player, "track-list/count"), QStringLiteral("7"));

    // An ASS file in windows-1251 (1.0-3.0 s), read in the character set given, then in another.
    const QString cyrillic = dataPath(QStringLiteral("subtitles/tracks/cp1251.ass"));
    tracks.showSubtitleFile(cyrillic, QStringLiteral("windows-1251"));
    EXPECT_TEXT_AT(player, *movie, 2000, QStringLiteral("Привет, мир"));
    tracks.showSubtitleFile(cyrillic, QStringLiteral("KOI8-R"));
    EXPECT_TEXT_AT(player, *movie, 2050, QStringLiteral("оПХБЕР, ЛХП"));

    testing_support::LogCapture log;
    tracks.showSubtitleFile(dataPath(QStringLiteral("subtitles/does_not_exist.vtt")), QStringLiteral("auto"));
    ASSERT_TRUE(settled(tracks));
    EXPECT_EQ(log.count(QStringLiteral("ERROR: MoviePlayerTracks: cannot read subtitle file")), 1);
    EXPECT_BECOMES(tracks.shownSubtitleTrack(), 0);
}

TEST(MovieTracks, TheDelayMovesTheDrawnEntriesForThisMovieOnly) {
    MoviePlayer player(headless().player);
    MoviePlayerTracks tracks(&player);
    auto movie = openClip(kTracksMovie);
    player.setMovie(movie.get());
    tracks.showSubtitleTrack(1);  // 1.0-3.0 s
    tracks.setSubtitleDelay(1.0);
    ASSERT_TRUE(waitUntil([&] { return player.isLoaded(); }, testing_support::kEventDeadline));
    EXPECT_DOUBLE_EQ(tracks.subtitleDelay(), 1.0);
    const QString line = QStringLiteral("EMBEDDED ENGLISH LINE");
    // Shown from 2.0 to 4.0 s.
    EXPECT_TEXT_AT(player, *movie, 1800, QString());
    EXPECT_TEXT_AT(player, *movie, 2200, line);
    EXPECT_TEXT_AT(player, *movie, 3800, line);
    EXPECT_TEXT_AT(player, *movie, 4200, QString());
    tracks.setSubtitleDelay(-0.5);  // 0.5-2.5 s
    EXPECT_TEXT_AT(player, *movie, 600, line);
    EXPECT_TEXT_AT(player, *movie, 2700, QString());

    auto next = openClip(kTracksMovie);
    player.setMovie(next.get());
    EXPECT_DOUBLE_EQ(tracks.subtitleDelay(), 0.0);
    tracks.showSubtitleTrack(1);
    ASSERT_TRUE(waitUntil([&] { return player.isLoaded(); }, testing_support::kEventDeadline));
    EXPECT_EQ(property(player, "sub-delay").toDouble(), 0.0);
    EXPECT_TEXT_AT(player, *next, 1200, line);
}

TEST(MovieTracks, PreferredLanguagesPickTheAudioTrack) {
    const struct {
        QStringList languages;
        int expected;
    } cases[] = {
        {{}, 1}, {{"fr", "fra", "fre"}, 2}, {{"deu", "fre"}, 2}, {{"en", "eng", "fre"}, 1}, {{"ja"}, 1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.languages.join(u',').toStdString());
        MoviePlayer player(headless().player);
        MoviePlayerTracks tracks(&player);
        tracks.setPreferredAudioLanguages(c.languages);
        auto movie = openClip(kTracksMovie);
        player.setMovie(movie.get());
        ASSERT_TRUE(waitUntil([&] { return player.isLoaded(); }, testing_support::kEventDeadline));
        EXPECT_BECOMES(tracks.selectedAudioTrack(), c.expected);
    }
}

TEST(MovieTracks, HardwareDecodingFallsBackToSoftwareWithoutAnError) {
    MoviePlayer player(headless().player);
    MoviePlayerTracks tracks(&player);
    tracks.setHardwareDecoding(true);
    ASSERT_TRUE(settled(tracks));
    EXPECT_EQ(property(player, "hwdec"), QStringLiteral("auto-safe"));
    const bool tracing = gTracingEnabled;
    gTracingEnabled = true;
    testing_support::LogCapture log;
    auto movie = openClip(kTracksMovie);
    player.setMovie(movie.get());
    ASSERT_TRUE(waitUntil([&] { return player.isLoaded(); }, testing_support::kEventDeadline));
    player.start();
    ASSERT_TRUE(waitUntil([&] { return log.contains(QStringLiteral("MoviePlayerTracks: video decoder:")); },
                          testing_support::kEventDeadline));
    gTracingEnabled = tracing;
    // This machine has no usable decoder.
    EXPECT_TRUE(tracks.hardwareDecoder().isEmpty());
    EXPECT_EQ(log.count(QStringLiteral("MoviePlayerTracks: video decoder: h264, software")), 1);
    EXPECT_EQ(log.count(QStringLiteral("ERROR: ")), 0) << log.lines().join(u'\n').toStdString();
    tracks.setHardwareDecoding(false);
    ASSERT_TRUE(settled(tracks));
    EXPECT_EQ(property(player, "hwdec"), QStringLiteral("no"));
}

TEST(MovieTracks, StyleReachesThePlayersTextSubtitles) {
    MoviePlayer player(headless().player);
    MoviePlayerTracks tracks(&player);
    testing_support::LogCapture log;
    PlayerSubtitleStyle style;
    style.fontFamily = QStringLiteral("DejaVu Sans");
    style.fontSize = 40;
    style.color = QColor(255, 204, 0);
    style.shadowOffset = 2;
    style.shadowColor = QColor(0, 0, 0, 128);
    tracks.setSubtitleStyle(style);
    ASSERT_TRUE(settled(tracks));
    EXPECT_EQ(log.count(QStringLiteral("ERROR: ")), 0);
    EXPECT_EQ(property(player, "sub-font"), QStringLiteral("DejaVu Sans"));
    EXPECT_EQ(property(player, "sub-font-size").toDouble(), 40.0);
    EXPECT_EQ(property(player, "sub-shadow-offset").toDouble(), 2.0);
    // mpv reads colours back as red/green/blue/alpha fractions.
    EXPECT_EQ(property(player, "sub-color"), QStringLiteral("#FFFFCC00"));
    EXPECT_EQ(property(player, "sub-shadow-color"), QStringLiteral("#80000000"));
}

TEST(MovieTracks, ABoxColourDrawsTheTextOnABoxWithoutOutlineOrShadow) {
    MoviePlayer player(headless().player);
    MoviePlayerTracks tracks(&player);
    PlayerSubtitleStyle style;
    style.shadowOffset = 2;
    style.boxColor = QColor(0, 0, 255, 128);
    style.boxPadding = 6;
    tracks.setSubtitleStyle(style);
    ASSERT_TRUE(settled(tracks));
    EXPECT_EQ(property(player, "sub-back-color"), QStringLiteral("#800000FF"));
    EXPECT_EQ(property(player, "sub-border-size").toDouble(), 6.0);  // the box's padding
    EXPECT_EQ(property(player, "sub-border-color"), QStringLiteral("#800000FF"));
    EXPECT_EQ(property(player, "sub-shadow-offset").toDouble(), 0.0);
    // Without a box: the outline and the shadow again, and no background.
    style.boxColor = QColor(0, 0, 0, 0);
    tracks.setSubtitleStyle(style);
    ASSERT_TRUE(settled(tracks));
    EXPECT_EQ(property(player, "sub-back-color"), QStringLiteral("#00000000"));
    EXPECT_EQ(property(player, "sub-border-size").toDouble(), 3.0);
    EXPECT_EQ(property(player, "sub-border-color"), QStringLiteral("#FF000000"));
    EXPECT_EQ(property(player, "sub-shadow-offset").toDouble(), 2.0);
}

TEST(MovieTracks, NoWindowSystemDisplayWithoutOne) {
    // The tests of this folder run on the offscreen platform.
    const NativeDisplay display = nativeDisplay();
    EXPECT_EQ(display.x11Display, nullptr);
    EXPECT_EQ(display.waylandDisplay, nullptr);
}

TEST(MovieTracks, ACutMoviePlaysToWhereItEndsWithItsTrackDrawn) {
    testing_support::LogCapture log;
    MoviePlayer player(headless().player);
    MoviePlayerTracks tracks(&player);
    auto movie = openClip(QStringLiteral("truncated_tracks.mkv"));
    ASSERT_TRUE(movie);
    int ends = 0;
    movie->callMeWhenStopped([&] { ++ends; });
    player.setMovie(movie.get());
    tracks.showSubtitleTrack(1);
    ASSERT_TRUE(waitUntil([&] { return player.isLoaded(); }, testing_support::kEventDeadline));
    EXPECT_BECOMES(tracks.shownSubtitleTrack(), 1);
    player.start();
    ASSERT_TRUE(waitUntil([&] { return ends > 0; }, testing_support::kEventDeadline));
    EXPECT_GT(player.pictureTime(), 1000);
    EXPECT_LT(player.pictureTime(), 8000);
    EXPECT_EQ(log.count(QStringLiteral("ERROR: ")), 0) << log.lines().join(u'\n').toStdString();
}

TEST(MovieTracks, ATrackChosenWhilePausedShowsTheEntryOfThePresentTime) {
    MoviePlayer player(headless().player);
    MoviePlayerTracks tracks(&player);
    auto movie = openClip(kTracksMovie);
    player.setMovie(movie.get());
    ASSERT_TRUE(waitUntil([&] { return player.isLoaded(); }, testing_support::kEventDeadline));
    EXPECT_TEXT_AT(player, *movie, 2000, QString());
    const QString lines[] = {QStringLiteral("EMBEDDED ENGLISH LINE"), QStringLiteral("PREMIERE LIGNE")};
    for (int i = 0; i < 6; ++i) {
        SCOPED_TRACE(i);
        tracks.showSubtitleTrack(1 + i % 2);
        EXPECT_TRUE(waitUntil([&] { return property(player, "sub-text") == lines[i % 2]; },
                              testing_support::kEventDeadline))
            << property(player, "sub-text").toStdString();
        EXPECT_EQ(movie->time(), 2000);
    }
}
