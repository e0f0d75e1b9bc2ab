// The movie model: names ordering, times and frames, subtitle files found beside a movie, and
// the notifications its callbacks turn into, with real libavformat probes and real libmpv.

#include "playback/movie.h"
#include "platform/core/file_names.h"
#include "platform/core/notification_center.h"
#include "platform/movie/movie_player.h"
#include "settings/keys.h"
#include "settings/user_defaults.h"
#include "subtitles/subtitle_file.h"
#include "subtitles/subtitle_source.h"
#include "subtitles/subtitles.h"

#include "support/native_files.h"
#include "support/test_support.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using testing_support::LogCapture;
using testing_support::mediaPath;
using testing_support::waitUntil;

namespace {

// A subtitle source of the given file types whose reader is `read`.
class FakeSubtitleSource : public CNSubtitleSource {
  public:
    QStringList types;
    // Called for each file offered; may be left empty, in which case offers pass unnoticed.
    std::function<void(const QString& path, const CNSubtitlesOwner& owner)> read;
    QStringList fileTypes() const override { return types; }
    std::vector<std::shared_ptr<CNSubtitles>> subtitlesWithFilePath(
        const QString& path, const CNSubtitlesOwner& owner) const override {
        if (read) read(path, owner);
        // Yields no streams whatever it is offered, so a test can watch which files are offered
        // apart from what reading them would give.
        return {};
    }
};

QUrl fileURL(const QString& path) {
    return QUrl::fromLocalFile(path);
}

// Gives each test empty settings and its own temporary folder, so the files found beside a movie
// are exactly those the test put there.
class MovieTest : public ::testing::Test {
  protected:
    void SetUp() override {
        CNUserDefaults::resetForTesting(&_store);
        // An invalid folder would make the later copies and name searches meaningless, so the test
        // stops here.
        ASSERT_TRUE(_dir.isValid());
    }
    void TearDown() override {
        CNUserDefaults::resetForTesting(nullptr);
        // Tracing is a global switch; clearing it here also covers a test that stopped early at a
        // failed assertion.
        gTracingEnabled = false;
    }
    platform::UserDefaults* defaults() { return CNUserDefaults::standardUserDefaults(); }

    // A copy of a test clip under the temporary folder (sub folders are made).
    QString copyClip(const QString& clip, const QString& relative) {
        const QString path = _dir.filePath(relative);
        QDir().mkpath(QFileInfo(path).absolutePath());
        // An EXPECT, because the fatal ASSERT form returns void and cannot be used in a function
        // that returns a value.
        EXPECT_TRUE(QFile::copy(mediaPath(clip), path)) << relative.toStdString();
        return path;
    }
    // Makes a small file whose content does not matter, as the fake source never reads it. A
    // failed ASSERT leaves this helper only; the calling test goes on.
    void touch(const QString& relative) {
        QFile f(_dir.filePath(relative));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("1\n");
    }

    platform::UserDefaults _store{QString()};
    QTemporaryDir _dir;
};

// Reduces a comparison to -1, 0 or 1, so the sort test depends on the order and not on the size of
// the result.
int sign(int v) {
    return v < 0 ? -1 : (v > 0 ? 1 : 0);
}

}  // namespace

// Literal comparison goes character by character, so "Episode 2" follows "Episode 10" because '2'
// is greater than '1'; numeric comparison reads the digit runs as 2 and 10 and turns that round.
// Leading zeros carry no weight: "file007" equals "file7".
TEST(MovieNames, CompareCaseInsensitiveLiteralAndNumeric) {
    struct Case {
        const char* a;
        const char* b;
        bool numeric;
        int expected;
    } cases[] = {
        {"Episode 2", "Episode 10", true, -1},
        {"Episode 2", "Episode 10", false, 1},
        {"clip 10", "Clip 11", true, -1},
        {"clip 2", "Clip 11", true, -1},
        {"clip 2", "Clip 11", false, 1},
        {"MOVIE.avi", "movie.avi", false, 0},
        {"MOVIE.avi", "movie.avi", true, 0},
        {"a", "B", false, -1},
        {"B", "a", false, 1},
        {"file", "file1", true, -1},
        {"file9", "file10", true, -1},
        {"file9b", "file9a", true, 1},
        {"file007", "file7", true, 0},
        {"file007", "file8", true, -1},
        {"x 99999999999999999999", "x 100000000000000000000", true, -1},  // beyond 64 bits
        {"", "", true, 0},
        {"", "a", false, -1},
    };
    for (const Case& c : cases) {
        const QString a = QString::fromUtf8(c.a), b = QString::fromUtf8(c.b);
        EXPECT_EQ(CNCompareNames(a, b, c.numeric), c.expected)
            << c.a << " / " << c.b << " numeric " << c.numeric;
        // Swapping the names has to flip the sign exactly; a comparison without this symmetry
        // would be unfit for sorting.
        EXPECT_EQ(CNCompareNames(b, a, c.numeric), -c.expected) << c.b << " / " << c.a;
    }
}

// The two movies are chosen so that folder order and number order disagree, which shows which part
// of the path decided.
TEST_F(MovieTest, CompareFollowsTheSortSettings) {
    // Full paths: the folders a and b decide; file names only: the names decide.
    auto zoo10 = CNMovie::movieWithFilePath(
        copyClip(QStringLiteral("blue.mp4"), QStringLiteral("a/zoo 10.mp4")), true);
    auto zoo9 =
        CNMovie::movieWithFilePath(copyClip(QStringLiteral("blue.mp4"), QStringLiteral("b/zoo 9.mp4")), true);
    ASSERT_TRUE(zoo10 && zoo9);
    struct Case {
        bool onlyFilenames;
        bool numerically;
        int expected;  // sign of zoo 10 compared with zoo 9
    } cases[] = {
        {false, false, -1},
        {false, true, -1},  // the folder decides
        {true, false, -1},  // "1" < "9"
        {true, true, 1},    // 10 > 9
    };
    for (const Case& c : cases) {
        // The movies are already open, so the settings have to take effect at the time of the
        // comparison.
        defaults()->setBool(c.onlyFilenames, CNSortOnlyFilenames);
        defaults()->setBool(c.numerically, CNSortNumerically);
        EXPECT_EQ(sign(zoo10->compare(*zoo9)), c.expected) << c.onlyFilenames << c.numerically;
        EXPECT_EQ(sign(zoo9->compare(*zoo10)), -c.expected);
    }
}

// Times are in thousandths of a second, and whole seconds are cut off, not rounded: 90900 gives
// 90. The frame rate must come from the exact duration, since 2727 / 90.9 is 30 but 2727 / 90 is
// 30.3.
TEST_F(MovieTest, TimesAndFrames) {
    struct Case {
        const char* clip;
        int32_t durationInSeconds;
        uint32_t frames;
        float rate;
    } cases[] = {
        // 2727 frames over 90.9 s: 30 fps, not the 30.3 that whole seconds would give.
        {"frames2727.mp4", 90, 2727, 30.0f},
        {"frames2700.mp4", 90, 2700, 30.0f},
        {"clip25.mp4", 2, 50, 25.0f},
        // Sound only: no frames, no rate.
        {"tone.m4a", 1, 0, 0.0f},
    };
    for (const Case& c : cases) {
        auto movie = CNMovie::movieWithFilePath(mediaPath(QString::fromLatin1(c.clip)), true);
        // Stops the test on a failed open, as the lines below use the pointer.
        ASSERT_TRUE(movie) << c.clip;
        EXPECT_EQ(movie->timeScale(), 1000);
        EXPECT_EQ(movie->durationInSeconds(), c.durationInSeconds) << c.clip;
        EXPECT_EQ(movie->frameCount(), c.frames) << c.clip;
        EXPECT_NEAR(movie->frameRate(), c.rate, 0.01f) << c.clip;
        EXPECT_EQ(movie->frameRate(), movie->frameRate()) << c.clip;  // cached, never NaN
    }
    auto movie = CNMovie::movieWithFilePath(mediaPath(QStringLiteral("frames2727.mp4")), true);
    EXPECT_EQ(movie->duration(), 90900);
    EXPECT_EQ(movie->naturalBounds(), QRect(0, 0, 16, 16));
    // At 30 fps, 45500 is exactly frame 1365. The next one, 1366, starts at 1366 / 30 = 45.5333 s,
    // hence 45533; timeInSeconds cuts 45.5 down to 45.
    movie->setTime(45500);
    EXPECT_EQ(movie->time(), 45500);
    EXPECT_EQ(movie->timeInSeconds(), 45);
    EXPECT_EQ(movie->nextFrameTime(), 45533);
    // Setting the time does not start playback.
    EXPECT_EQ(movie->rate(), 0);
}

TEST_F(MovieTest, OpenFailuresGiveNoMovieAndLogTheStickyError) {
    // Capturing starts before the first open, so that the message of that open is caught.
    LogCapture log;
    EXPECT_FALSE(CNMovie::movieWithFilePath(mediaPath(QStringLiteral("not_a_movie.mp4")), true));
    EXPECT_TRUE(log.contains(
        QStringLiteral("ERROR: in [CNMovie initWithURL:byReference:] QT Sticky Error Code -2048")));
    // A missing file is told apart from an unreadable one by its code, though both give no movie.
    EXPECT_FALSE(CNMovie::movieWithFilePath(mediaPath(QStringLiteral("missing.mp4")), true));
    EXPECT_TRUE(log.contains(QStringLiteral("QT Sticky Error Code -43")));
    // A good movie after a failure starts from a clear sticky error.
    const int before = log.count(QStringLiteral("Sticky Error"));
    EXPECT_TRUE(CNMovie::movieWithFilePath(mediaPath(QStringLiteral("blue.mp4")), true));
    // The count is unchanged, so the earlier failure was not reported again for the good file.
    EXPECT_EQ(log.count(QStringLiteral("Sticky Error")), before);
}

TEST_F(MovieTest, SubtitleFilesBesideTheMovieAreOfferedInNameOrder) {
    const QString moviePath = copyClip(QStringLiteral("blue.mp4"), QStringLiteral("Movie.avi"));
    for (const char* name : {"Movie.srt", "MOVIE.idx", "Movie.txt", "movie.en.sub", "Movie2.srt", "Movie.nfo",
                             "Other.srt", "The Movie.srt"})
        touch(QString::fromLatin1(name));
    QDir().mkpath(_dir.filePath(QStringLiteral("Movie.d.srt")));  // a folder is no file

    QStringList offered;
    FakeSubtitleSource source;
    source.types = {QStringLiteral("srt"), QStringLiteral("sub"), QStringLiteral("idx"),
                    QStringLiteral("txt")};
    source.read = [&offered](const QString& path, const CNSubtitlesOwner& owner) {
        EXPECT_GT(owner.timeScale, 0);  // the movie's
        offered << QFileInfo(path).fileName();
    };

    defaults()->setBool(false, CNAutoloadSubtitles);
    auto quiet = CNMovie::movieWithURL(fileURL(moviePath), true, &source);
    ASSERT_TRUE(quiet);
    EXPECT_TRUE(offered.isEmpty());
    EXPECT_EQ(quiet->subtitles(), nullptr);

    defaults()->setBool(true, CNAutoloadSubtitles);
    gTracingEnabled = true;
    LogCapture log;
    auto movie = CNMovie::movieWithURL(fileURL(moviePath), true, &source);
    ASSERT_TRUE(movie);
    // Case-insensitive prefix, supported extensions only, the movie itself skipped, in
    // case-insensitive name order.
    EXPECT_EQ(offered, (QStringList{QStringLiteral("movie.en.sub"), QStringLiteral("MOVIE.idx"),
                                    QStringLiteral("Movie.srt"), QStringLiteral("Movie.txt"),
                                    QStringLiteral("Movie2.srt")}));
    ASSERT_NE(movie->subtitles(), nullptr);
    EXPECT_TRUE(movie->subtitles()->empty());  // no reader took the files
    EXPECT_TRUE(log.contains(QStringLiteral("CNMovie: Begin fetching subtitles for \"Movie.avi\".")));
    EXPECT_TRUE(log.contains(QStringLiteral("CNMovie: Found \"MOVIE.idx\".")));
    EXPECT_TRUE(log.contains(QStringLiteral("CNMovie: 0 supported subtitle streams found.")));

    // A file added beside the movie is found when the movie is opened again. The folder's
    // time moves in the file system's ticks: the file is added again until the folder shows
    // the change.
    const QString folder = QFileInfo(moviePath).absolutePath();
    const QDateTime listed = QFileInfo(folder).lastModified();
    ASSERT_TRUE(waitUntil(
        [&] {
            QFile::remove(QDir(folder).filePath(QStringLiteral("Movie.new.srt")));
            touch(QStringLiteral("Movie.new.srt"));
            return QFileInfo(folder).lastModified() != listed;
        },
        testing_support::kEventDeadline));
    offered.clear();
    auto again = CNMovie::movieWithURL(fileURL(moviePath), true, &source);
    ASSERT_TRUE(again);
    EXPECT_EQ(offered.size(), 6);
    EXPECT_TRUE(offered.contains(QStringLiteral("Movie.new.srt")));
}

// "Film.nfo" shares the movie's name but not a supported type, so nothing is offered. The list is
// then null, not empty, which lets a caller tell "no files" from "files without streams".
TEST_F(MovieTest, WithoutSubtitleFilesNoStreamListIsMade) {
    const QString moviePath = copyClip(QStringLiteral("blue.mp4"), QStringLiteral("Film.mp4"));
    touch(QStringLiteral("Film.nfo"));
    int offers = 0;
    FakeSubtitleSource source;
    source.types = {QStringLiteral("srt")};
    source.read = [&offers](const QString&, const CNSubtitlesOwner&) { ++offers; };
    defaults()->setBool(true, CNAutoloadSubtitles);
    auto movie = CNMovie::movieWithURL(fileURL(moviePath), true, &source);
    ASSERT_TRUE(movie);
    EXPECT_EQ(offers, 0);
    EXPECT_EQ(movie->subtitles(), nullptr);
}

// A jump the player makes by itself (to the beginning, back from a paused picture) moves no frame
// on: only the jump's own notification tells the time changed.
TEST_F(MovieTest, AJumpBackWhilePausedIsNotified) {
    platform::MoviePlayer player(
        platform::MoviePlayer::Options{QStringLiteral("null"), QStringLiteral("null")});
    ASSERT_TRUE(player.isValid());
    auto movie = CNMovie::movieWithFilePath(mediaPath(QStringLiteral("clip25.mp4")), true);
    ASSERT_TRUE(movie);
    player.setMovie(movie->QTMovie());
    movie->resetCallbacks();
    ASSERT_TRUE(waitUntil([&] { return player.isLoaded(); }, testing_support::kEventDeadline));
    movie->setTime(1500);
    ASSERT_TRUE(testing_support::settleMovie(*movie->QTMovie()));
    movie->resetCallbacks();  // the settle took the jump callback
    std::vector<int32_t> notified;
    platform::Observers observers;
    observers.add(CNMovieInterestingTimeNotification,
                  [&](const platform::Notification&) { notified.push_back(movie->time()); });
    player.gotoBeginning();
    ASSERT_TRUE(
        waitUntil([&] { return !notified.empty() && notified.back() == 0; }, testing_support::kEventDeadline))
        << (notified.empty() ? -1 : notified.back());
    EXPECT_FALSE(player.isPlaying());
    player.setMovie(nullptr);
}

// The callbacks, armed on a real (headless) player.
TEST_F(MovieTest, JumpsAndTheEndBecomeNotifications) {
    platform::MoviePlayer player(
        platform::MoviePlayer::Options{QStringLiteral("null"), QStringLiteral("null")});
    ASSERT_TRUE(player.isValid());
    auto movie = CNMovie::movieWithFilePath(mediaPath(QStringLiteral("clip25.mp4")), true);
    ASSERT_TRUE(movie);
    int interesting = 0, complete = 0;
    platform::Observers observers;
    observers.add(CNMovieInterestingTimeNotification, [&](const platform::Notification& n) {
        EXPECT_EQ(n.objectAs<CNMovie>(), movie.get());
        ++interesting;
    });
    observers.add(CNMovieCompleteNotification, [&](const platform::Notification& n) {
        EXPECT_EQ(n.objectAs<CNMovie>(), movie.get());
        ++complete;
    });
    player.setMovie(movie->QTMovie());
    movie->resetCallbacks();
    ASSERT_TRUE(waitUntil([&] { return player.isLoaded(); }, testing_support::kEventDeadline));

    // A jump posts at once, and again when the player reports the jump.
    interesting = 0;
    movie->setTime(1500);
    EXPECT_EQ(interesting, 1);
    ASSERT_TRUE(waitUntil([&] { return interesting >= 2; }, testing_support::kEventDeadline));

    // Playing to the end: frames advance the clock, and the end comes exactly once.
    interesting = 0;
    player.start();
    ASSERT_TRUE(waitUntil([&] { return complete > 0; }, testing_support::kEventDeadline));
    EXPECT_GT(interesting, 3);
    ASSERT_TRUE(testing_support::settleMovie(*movie->QTMovie()));  // what mpv had to say has come
    EXPECT_EQ(complete, 1);

    // With the callbacks cancelled, playing again posts nothing.
    movie->cancelCallbacks();
    interesting = complete = 0;
    player.gotoBeginning();
    player.start();
    // Played through to its end: nothing was posted on the way.
    ASSERT_TRUE(waitUntil([&] { return !player.isPlaying(); }, testing_support::kEventDeadline));
    EXPECT_EQ(interesting, 0);
    EXPECT_EQ(complete, 0);
    player.setMovie(nullptr);
}

// Files beside the movie come first, in name order, followed by the tracks in the container. A
// language code in a file name goes in front of the title: Film.fr.ass becomes "French,
// Film.fr.ass", while Film.srt has no code and keeps its bare name.
TEST_F(MovieTest, TracksInsideTheMovieAreListedAfterTheFilesBesideIt) {
    const QString moviePath = copyClip(QStringLiteral("tracks.mkv"), QStringLiteral("Film.mkv"));
    QFile::copy(testing_support::dataPath(QStringLiteral("subtitles/tracks/beside.ass")),
                _dir.filePath("Film.fr.ass"));
    QFile::copy(testing_support::dataPath(QStringLiteral("subtitles/srt_basic.srt")),
                _dir.filePath("Film.srt"));
    const QStringList expected{
        QStringLiteral("French, Film.fr.ass"),        QStringLiteral("Film.srt"),
        QStringLiteral("English, embedded"),          QStringLiteral("French (Styled), embedded"),
        QStringLiteral("English (Forced), embedded"),
    };
    // Copes with a movie without a stream list, giving an empty list of titles, so a failure shows
    // up as a difference and not as a crash.
    auto titles = [](const CNMovie& movie) {
        QStringList list;
        if (movie.subtitles()) {
            for (const auto& stream : *movie.subtitles()) list << stream->title();
        }
        return list;
    };
    defaults()->setBool(true, CNAutoloadSubtitles);
    // Opened after the copies are made, since the search beside the movie happens during the open.
    auto movie = CNMovie::movieWithFilePath(moviePath, true);
    ASSERT_TRUE(movie);
    EXPECT_EQ(titles(*movie), expected);
    const auto& last = movie->subtitles()->back();
    EXPECT_EQ(last->path(), moviePath);  // a saved state finds it by the movie and its number
    // The last of the three embedded tracks has number 3. It shares its path with the other two,
    // so the path alone would not identify it.
    EXPECT_EQ(last->streamIndex(), 3);
    EXPECT_TRUE(last->isDrawnByPlayer());

    // The movie's own tracks come without looking beside it, and from a cut file too.
    defaults()->setBool(false, CNAutoloadSubtitles);
    auto alone = CNMovie::movieWithFilePath(moviePath, true);
    ASSERT_TRUE(alone);
    // Leaving out the first two expected titles, which come from files, leaves the three embedded
    // ones.
    EXPECT_EQ(titles(*alone), expected.mid(2));
    auto cut = CNMovie::movieWithFilePath(mediaPath(QStringLiteral("truncated_tracks.mkv")), true);
    ASSERT_TRUE(cut);
    // A file that breaks off early must still list the same three tracks.
    EXPECT_EQ(titles(*cut), expected.mid(2));
}

// A movie named by bytes that are not UTF-8 opens, and the subtitle file beside it so named is
// offered and read by its bytes.
TEST_F(MovieTest, AMovieAndItsSubtitlesNamedByBytesThatAreNotUTF8OpenAndAreRead) {
    namespace FileNames = platform::FileNames;
    testing_support::NativeFiles files;
    const QByteArray base = QFile::encodeName(_dir.path()) + "/Film-\351\377";
    ASSERT_TRUE(files.copy(mediaPath(QStringLiteral("blue.mp4")), base + ".mp4"));
    const QByteArray text = "1\n00:00:00,000 --> 00:00:01,000\nHello\n";
    ASSERT_TRUE(files.write(base + ".srt", text));
    QStringList offered;
    FakeSubtitleSource source;
    source.types = {QStringLiteral("srt")};
    source.read = [&offered](const QString& path, const CNSubtitlesOwner&) { offered << path; };
    defaults()->setBool(true, CNAutoloadSubtitles);

    auto movie = CNMovie::movieWithURL(QUrl::fromLocalFile(FileNames::decode(base + ".mp4")), true, &source);
    ASSERT_TRUE(movie);
    EXPECT_EQ(movie->naturalBounds(), QRect(0, 0, 320, 240));
    ASSERT_EQ(offered, QStringList{FileNames::decode(base + ".srt")});
    QString error;
    const std::unique_ptr<CNSubtitleFile> file = CNSubtitleFile::open(offered.first(), 0, -1, &error);
    ASSERT_TRUE(file) << error.toStdString();
    std::string_view line;
    QStringList lines;
    while (file->readLine(&line))
        lines << QString::fromUtf8(line.data(), static_cast<qsizetype>(line.size())).trimmed();
    EXPECT_EQ(lines.value(2), QStringLiteral("Hello"));
}
