// The whole player on the test run's X server: the playing speed changed with its keys (mpv's
// own speed follows, the feedback says it, the speed stays for the next movie), and the
// chapters of a Matroska file stepped through with Page Down and Page Up, their names in the
// feedback and in the on-screen display's time line; screenshots; the previews over the
// controller bar's slider.
//
// chapters.mkv is 30 s, 320x240 shown 960x720 in the middle of the 1280x720 screen: 0xcc3333
// for 10 s, 0x33cc33 for 10 s, 0x3333cc for 10 s, with the chapters "Opening" (0 s), "The
// Heist" (10 s) and "Getaway" (20 s). Screenshots of it, of tracks.mkv with its SubRip track
// drawn in by mpv, and of grey clips with the player's own subtitles drawn in (a SubRip file's
// text, a VobSub pair's picture), are read back from the Pictures folder the player is given;
// and one written on a full disk is not.

#include "support/player_process.h"
#include "support/small_file_system.h"

#include "support/test_support.h"

#include "platform/movie/movie_render_surface.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QGuiApplication>
#include <QProcess>

#include <gtest/gtest.h>

#include <unistd.h>

#include <cerrno>
#include <cstring>

namespace {

// Where the feedback is drawn, at the top of the screen.
const QRect kFeedback(160, 0, 960, 90);

class ViewingOnScreen : public ::testing::Test {
  protected:
    void SetUp() override {
        if (QGuiApplication::platformName() != QLatin1String("xcb")) GTEST_SKIP() << "needs an X server";
        if (const QString missing = PlayerProcess::missingForWholePlayerTests(); !missing.isEmpty())
            GTEST_SKIP() << missing.toStdString();
        player = std::make_unique<PlayerProcess>();
    }
    void TearDown() override {
        if (player && HasFailure()) std::fprintf(stderr, "%s\n", qPrintable(player->log()));
    }
    bool feedback(const QString& text, int count = 1) {
        return player->waitForLog(QStringLiteral("Set Text: ") + text, 30, count);
    }
    // Types `keys` and waits until mpv reports its speed as `value` once more.
    bool keysGiveMpvSpeed(const QString& keys, const QString& value) {
        const QString line = QStringLiteral("MoviePlayer: mpv speed ") + value;
        const int before = player->logCount(line);
        player->key(keys);
        return player->waitForLog(line, 30, before + 1);
    }

    std::unique_ptr<PlayerProcess> player;
};

}  // namespace

TEST_F(ViewingOnScreen, TheSpeedKeysChangeMpvsSpeedWithinItsBoundsAndItStaysForTheNextMovie) {
    const QString first = player->copy(QStringLiteral("media/gop1s.mp4"), QStringLiteral("First.mp4"));
    const QString second = player->copy(QStringLiteral("media/chapters.mkv"), QStringLiteral("Second.mkv"));
    ASSERT_TRUE(player->start({first, second}));

    EXPECT_TRUE(keysGiveMpvSpeed(QStringLiteral("t t t"), QStringLiteral("1.30")));
    EXPECT_TRUE(feedback(QStringLiteral("Speed: 1.3×")));
    EXPECT_TRUE(
        player->waitForText(kFeedback, QStringLiteral("Speed: 1.3"), 30).contains(QStringLiteral("1.3")));

    // Slower, ten tenths and more: it stops at half the speed.
    EXPECT_TRUE(
        keysGiveMpvSpeed(QStringList(10, QStringLiteral("shift+t")).join(u' '), QStringLiteral("0.50")));
    EXPECT_TRUE(feedback(QStringLiteral("Speed: 0.5×")));
    EXPECT_EQ(player->logCount(QStringLiteral("Speed: 0.4")), 0);
    // Faster than twice is not taken either.
    EXPECT_TRUE(keysGiveMpvSpeed(QStringList(17, QStringLiteral("t")).join(u' '), QStringLiteral("2.00")));
    EXPECT_TRUE(feedback(QStringLiteral("Speed: 2.0×")));
    EXPECT_EQ(player->logCount(QStringLiteral("Speed: 2.1")), 0);
    EXPECT_TRUE(keysGiveMpvSpeed(QStringLiteral("BackSpace"), QStringLiteral("1.00")));
    // Each key says its speed: 1.0 was said on the way down and on the way up before.
    EXPECT_TRUE(feedback(QStringLiteral("Speed: 1.0×"), 3));

    // The next movie plays at the speed chosen: a step from it is a tenth above it.
    EXPECT_TRUE(keysGiveMpvSpeed(QStringLiteral("t t"), QStringLiteral("1.20")));
    EXPECT_TRUE(feedback(QStringLiteral("Speed: 1.2×"), 3));
    player->key(QStringLiteral("ctrl+Right"));
    ASSERT_TRUE(player->waitForLog(QStringLiteral("MoviePlayerChapters: 3 chapters"), 30));
    EXPECT_TRUE(keysGiveMpvSpeed(QStringLiteral("t"), QStringLiteral("1.30")));
    EXPECT_TRUE(feedback(QStringLiteral("Speed: 1.3×"), 3));
    // Fast forward plays at its own twice the movie's speed; back to normal play, at 1.3 again.
    EXPECT_TRUE(keysGiveMpvSpeed(QStringLiteral("Right"), QStringLiteral("2.00")));
    EXPECT_TRUE(keysGiveMpvSpeed(QStringLiteral("space"), QStringLiteral("1.30")));
}

TEST_F(ViewingOnScreen, ChapterKeysGoFromChapterToChapterAndTheTimeLineNamesIt) {
    ASSERT_TRUE(player->start({testing_support::mediaPath(QStringLiteral("chapters.mkv"))}));
    ASSERT_TRUE(player->waitForLog(QStringLiteral("MoviePlayerChapters: 3 chapters"), 30));
    player->key(QStringLiteral("space"));
    ASSERT_TRUE(feedback(QStringLiteral("Movie: Pause")));

    player->key(QStringLiteral("Next"));
    EXPECT_TRUE(feedback(QStringLiteral("Chapter 2/3: The Heist")));
    EXPECT_TRUE(player->waitForText(kFeedback, QStringLiteral("The Heist"), 30)
                    .contains(QStringLiteral("The Heist")));
    // The picture is the second chapter's green.
    EXPECT_TRUE(PlayerProcess::waitForScreen(
        [](const QImage& shot) {
            return PlayerProcess::pixelsNear(shot, QRect(400, 300, 480, 200), 0xff33cc33) > 1000;
        },
        30));
    player->key(QStringLiteral("Next"));
    EXPECT_TRUE(feedback(QStringLiteral("Chapter 3/3: Getaway")));
    // The last chapter has no next: it stays there, and the previous is the second.
    player->key(QStringLiteral("Next Prior"));
    EXPECT_TRUE(feedback(QStringLiteral("Chapter 2/3: The Heist"), 2));
    player->key(QStringLiteral("Prior"));
    EXPECT_TRUE(feedback(QStringLiteral("Chapter 1/3: Opening")));

    // The time line of the on-screen display says the chapter playing.
    player->key(QStringLiteral("Next"));
    EXPECT_TRUE(feedback(QStringLiteral("Chapter 2/3: The Heist"), 3));
    player->key(QStringLiteral("d"));
    EXPECT_TRUE(player->waitForLog(QStringLiteral("/0:00:30 \u2014 Chapter 2/3: The Heist"), 30));
}

namespace {

// The player's Pictures folder, named in the user folders file of its settings folder.
QString usePicturesFolder(PlayerProcess& player) {
    const QString pictures = player.folder() + QStringLiteral("/Pictures");
    QDir().mkpath(pictures);
    // The settings folder (XDG_CONFIG_HOME) holds the player's folder with its settings file.
    const QString config = QFileInfo(QFileInfo(player.settingsPath()).path()).path();
    QDir().mkpath(config);
    QFile dirs(config + QStringLiteral("/user-dirs.dirs"));
    if (!dirs.open(QIODevice::WriteOnly)) return {};
    dirs.write("XDG_PICTURES_DIR=\"" + pictures.toUtf8() + "\"\n");
    return pictures;
}

}  // namespace

TEST_F(ViewingOnScreen, AScreenshotIsThePictureAtTheMoviesSizeNamedAfterItAndItsTime) {
    const QString pictures = usePicturesFolder(*player);
    ASSERT_FALSE(pictures.isEmpty());
    const QString movie = player->copy(QStringLiteral("media/chapters.mkv"), QStringLiteral("Film.mkv"));
    ASSERT_TRUE(player->start({movie}));
    ASSERT_TRUE(player->waitForLog(QStringLiteral("MoviePlayerChapters: 3 chapters"), 30));
    player->key(QStringLiteral("space"));
    ASSERT_TRUE(feedback(QStringLiteral("Movie: Pause")));
    player->key(QStringLiteral("alt+Left"));
    ASSERT_TRUE(feedback(QStringLiteral("Movie: Beginning")));

    player->key(QStringLiteral("g"));
    ASSERT_TRUE(feedback(QStringLiteral("Screenshot: Film 0-00-00.png")));
    const QImage first(pictures + QStringLiteral("/Cinelle/Film 0-00-00.png"));
    ASSERT_FALSE(first.isNull());
    EXPECT_EQ(first.size(), QSize(320, 240));
    EXPECT_EQ(PlayerProcess::pixelsNear(first, first.rect(), 0xffcc3333), 320 * 240);

    // The second chapter's green at 10 s; a second picture of the same second takes the next name.
    player->key(QStringLiteral("Next"));
    ASSERT_TRUE(feedback(QStringLiteral("Chapter 2/3: The Heist")));
    player->key(QStringLiteral("shift+g"));
    ASSERT_TRUE(feedback(QStringLiteral("Screenshot: Film 0-00-10 subtitles.png")));
    player->key(QStringLiteral("shift+g"));
    ASSERT_TRUE(feedback(QStringLiteral("Screenshot: Film 0-00-10 subtitles 2.png")));
    const QImage second(pictures + QStringLiteral("/Cinelle/Film 0-00-10 subtitles.png"));
    EXPECT_EQ(second.size(), QSize(320, 240));
    EXPECT_EQ(PlayerProcess::pixelsNear(second, second.rect(), 0xff33cc33), 320 * 240);
    EXPECT_TRUE(QFileInfo::exists(pictures + QStringLiteral("/Cinelle/Film 0-00-10 subtitles 2.png")));
}

TEST_F(ViewingOnScreen, TheSubtitlesVariantHasTheDrawnSubtitlesInIt) {
    const QString pictures = usePicturesFolder(*player);
    ASSERT_FALSE(pictures.isEmpty());
    ASSERT_TRUE(player->start({testing_support::mediaPath(QStringLiteral("tracks.mkv"))}));
    ASSERT_TRUE(player->pauseAt(2));
    // The movie's SubRip track, drawn by mpv ("EMBEDDED ENGLISH LINE" from 1 to 3 s).
    EXPECT_TRUE(player->waitForText(QRect(160, 560, 960, 160), QStringLiteral("EMBEDDED ENGLISH LINE"), 30)
                    .contains(QStringLiteral("EMBEDDED ENGLISH LINE")));
    player->key(QStringLiteral("g"));
    ASSERT_TRUE(feedback(QStringLiteral("Screenshot: tracks 0-00-02.png")));
    player->key(QStringLiteral("shift+g"));
    ASSERT_TRUE(feedback(QStringLiteral("Screenshot: tracks 0-00-02 subtitles.png")));
    const QImage plain(pictures + QStringLiteral("/Cinelle/tracks 0-00-02.png"));
    const QImage drawn(pictures + QStringLiteral("/Cinelle/tracks 0-00-02 subtitles.png"));
    ASSERT_EQ(plain.size(), QSize(320, 240));
    ASSERT_EQ(drawn.size(), QSize(320, 240));
    const QRect bottom(0, 160, 320, 80);
    EXPECT_EQ(PlayerProcess::brightPixels(plain, bottom), 0);
    EXPECT_GT(PlayerProcess::brightPixels(drawn, bottom), 50);
}

namespace {

// gop1s.mp4 is 160x120 of 0x404040, shown six times as large in the middle of the screen.
const QRect kSmallPicture(160, 0, 960, 720);
constexpr double kSmallScale = 6.0;

// Where `colour` shows in the lower half of the picture on screen, once it does (a hundred
// pixels of it at least), in the movie's own pixels; empty when it never does.
QRectF shownInMovie(QRgb colour, int tolerance) {
    const QRect lowerHalf(kSmallPicture.left(), kSmallPicture.center().y(), kSmallPicture.width(),
                          kSmallPicture.height() / 2);
    QRect shown;
    PlayerProcess::waitForScreen(
        [&](const QImage& shot) {
            const QImage lower = shot.copy(lowerHalf);
            if (PlayerProcess::pixelsNear(lower, lower.rect(), colour, tolerance) < 100) return false;
            shown = PlayerProcess::extentOf(lower, colour, tolerance, 1).translated(lowerHalf.topLeft());
            return true;
        },
        30);
    if (shown.isEmpty()) return {};
    return QRectF((shown.left() - kSmallPicture.left()) / kSmallScale,
                  (shown.top() - kSmallPicture.top()) / kSmallScale, shown.width() / kSmallScale,
                  shown.height() / kSmallScale);
}

// The pixels of `drawn` outside `except` that differ from `plain`'s.
int changedOutside(const QImage& drawn, const QImage& plain, const QRect& except) {
    int changed = 0;
    for (int y = 0; y < drawn.height(); ++y) {
        for (int x = 0; x < drawn.width(); ++x) {
            if (!except.contains(x, y) &&
                !PlayerProcess::pixelsNear(drawn, QRect(x, y, 1, 1), plain.pixel(x, y), 8))
                ++changed;
        }
    }
    return changed;
}

}  // namespace

TEST_F(ViewingOnScreen, TheSubtitlesVariantHasThePlayersOwnSubtitleViewsInItAtTheirPlace) {
    struct Case {
        const char* name;
        QRgb colour;
        // Exactly on screen; in the saved frame, six times smaller, blended with the grey.
        int screenTolerance;
        int frameTolerance;
    } cases[] = {
        {"a SubRip entry in magenta", 0xffff00ff, 24, 96},
        // "Hello, world" from 1 to 2.49 s, light on the grey.
        {"a VobSub picture", 0xffffffff, 40, 96},
    };
    // Whoever presents the window: the player's compositor over an OpenGL picture, or Qt.
    for (const char* renderer : {"software", "opengl"}) {
        for (const Case& c : cases) {
            SCOPED_TRACE(std::string(c.name) + ", " + renderer);
            if (QLatin1String(renderer) == QLatin1String("opengl") && !platform::openGLAvailable()) continue;
            player = std::make_unique<PlayerProcess>(QLatin1String(renderer));
            const QString pictures = usePicturesFolder(*player);
            ASSERT_FALSE(pictures.isEmpty());
            const QString movie = player->copy(QStringLiteral("media/gop1s.mp4"), QStringLiteral("Film.mp4"));
            if (c.colour == 0xffff00ff) {
                player->write(
                    QStringLiteral("Film.srt"),
                    "1\n00:00:01,000 --> 00:00:03,000\n<font color=\"#ff00ff\">MMMM WWWW MMMM</font>\n\n");
            } else {
                player->copy(QStringLiteral("subtitles/vobsub/one.idx"), QStringLiteral("Film.idx"));
                player->copy(QStringLiteral("subtitles/vobsub/one.sub"), QStringLiteral("Film.sub"));
            }
            ASSERT_TRUE(player->start({movie}));
            ASSERT_TRUE(player->pauseAt(2));
            const QRectF expected = shownInMovie(c.colour, c.screenTolerance);
            ASSERT_FALSE(expected.isEmpty());

            player->key(QStringLiteral("g"));
            ASSERT_TRUE(feedback(QStringLiteral("Screenshot: Film 0-00-02.png")));
            player->key(QStringLiteral("shift+g"));
            ASSERT_TRUE(feedback(QStringLiteral("Screenshot: Film 0-00-02 subtitles.png")));
            const QImage plain(pictures + QStringLiteral("/Cinelle/Film 0-00-02.png"));
            const QImage drawn(pictures + QStringLiteral("/Cinelle/Film 0-00-02 subtitles.png"));
            ASSERT_EQ(plain.size(), QSize(160, 120));
            ASSERT_EQ(drawn.size(), QSize(160, 120));
            EXPECT_EQ(PlayerProcess::pixelsNear(plain, plain.rect(), c.colour, c.frameTolerance), 0);
            EXPECT_GT(PlayerProcess::pixelsNear(drawn, drawn.rect(), c.colour, c.frameTolerance), 20);
            // At the place and the size the view has over the picture, to a pixel or two.
            const QRect found = PlayerProcess::extentOf(drawn, c.colour, c.frameTolerance, 1);
            EXPECT_NEAR(found.left(), expected.left(), 2);
            EXPECT_NEAR(found.right() + 1, expected.right(), 2);
            EXPECT_NEAR(found.top(), expected.top(), 2);
            EXPECT_NEAR(found.bottom() + 1, expected.bottom(), 2);
            // Elsewhere the frame is the plain one.
            EXPECT_EQ(changedOutside(drawn, plain, found.adjusted(-3, -3, 3, 3)), 0);
            player->terminate();
        }
    }
}

TEST_F(ViewingOnScreen, ASubtitleInTheBarBelowALetterboxedPictureComesInAtTheFramesBottomEdge) {
    const QString pictures = usePicturesFolder(*player);
    ASSERT_FALSE(pictures.isEmpty());
    // 240x100 of grey, shown across the screen with bars above and below it.
    const QString movie = player->copy(QStringLiteral("media/scope.mp4"), QStringLiteral("Scope.mp4"));
    player->write(QStringLiteral("Scope.srt"),
                  "1\n00:00:01,000 --> 00:00:03,000\n<font color=\"#ff00ff\">MMMM WWWW MMMM</font>\n\n");
    ASSERT_TRUE(player->start({movie}));
    ASSERT_TRUE(player->pauseAt(2));
    // The picture, and the entry under it, in the bar.
    QRect picture, shown;
    ASSERT_TRUE(PlayerProcess::waitForScreen(
        [&](const QImage& shot) {
            picture = PlayerProcess::extentOf(shot, 0xff404040, 4);
            shown = PlayerProcess::extentOf(shot, 0xffff00ff, 24, 1);
            return picture.width() == 1280 && picture.height() > 400 && shown.width() > 50 &&
                   PlayerProcess::pixelsNear(shot, shown, 0xffff00ff) > 100;
        },
        30));
    EXPECT_GT(shown.top(), picture.bottom()) << "the entry shows in the bar";
    const double scale = picture.width() / 240.0;

    player->key(QStringLiteral("shift+g"));
    ASSERT_TRUE(feedback(QStringLiteral("Screenshot: Scope 0-00-02 subtitles.png")));
    const QImage drawn(pictures + QStringLiteral("/Cinelle/Scope 0-00-02 subtitles.png"));
    ASSERT_EQ(drawn.size(), QSize(240, 100));
    // Whole, at the bottom of the frame, across it where it is across the screen.
    const QRect found = PlayerProcess::extentOf(drawn, 0xffff00ff, 96, 1);
    EXPECT_GT(PlayerProcess::pixelsNear(drawn, drawn.rect(), 0xffff00ff, 96), 20);
    EXPECT_NEAR(found.left(), shown.left() / scale, 2);
    EXPECT_NEAR(found.right() + 1, (shown.right() + 1) / scale, 2);
    EXPECT_NEAR(found.height(), shown.height() / scale, 2);
    EXPECT_GE(found.bottom(), 95);
}

TEST_F(ViewingOnScreen, AFolderThatCannotBeMadeGivesAnErrorFeedbackAndALogLine) {
    const QString pictures = usePicturesFolder(*player);
    ASSERT_FALSE(pictures.isEmpty());
    // "Cinelle" is a file: no folder of that name can be made, whoever runs the test.
    player->write(QStringLiteral("Pictures/Cinelle"), "not a folder");
    ASSERT_TRUE(player->start({testing_support::mediaPath(QStringLiteral("chapters.mkv"))}));
    player->key(QStringLiteral("g"));
    EXPECT_TRUE(feedback(QStringLiteral("Screenshot failed: cannot make the folder")));
    EXPECT_TRUE(player->waitForLog(QStringLiteral("ERROR: MovieScreenshots: cannot make the folder"), 30));
    EXPECT_TRUE(player->running());
    EXPECT_TRUE(player->waitForText(QRect(0, 0, 1280, 90), QStringLiteral("Screenshot failed"), 30)
                    .contains(QStringLiteral("failed")));
}

TEST_F(ViewingOnScreen, AFullDiskGivesAnErrorFeedbackAndALogLineAndLeavesNoFile) {
    if (::geteuid() != 0) GTEST_SKIP() << "mounting a small file system for the full disk needs root";
    const QString pictures = usePicturesFolder(*player);
    ASSERT_FALSE(pictures.isEmpty());
    const QString folder = pictures + QStringLiteral("/Cinelle");
    ASSERT_TRUE(QDir().mkpath(folder));
    testing_support::SmallFileSystem disk(folder, "size=64k");
    if (!disk.mounted()) GTEST_SKIP() << "cannot mount a tmpfs: " << disk.why().toStdString();
    ASSERT_TRUE(disk.fill());
    const QString movie = player->copy(QStringLiteral("media/chapters.mkv"), QStringLiteral("Film.mkv"));
    ASSERT_TRUE(player->start({movie}));
    player->key(QStringLiteral("space"));
    ASSERT_TRUE(feedback(QStringLiteral("Movie: Pause")));
    player->key(QStringLiteral("alt+Left"));
    ASSERT_TRUE(feedback(QStringLiteral("Movie: Beginning")));

    player->key(QStringLiteral("g"));
    EXPECT_TRUE(feedback(QStringLiteral("Screenshot failed: the disk is full")));
    EXPECT_TRUE(player->waitForLog(QStringLiteral("ERROR: MovieScreenshots: cannot write \"") + folder +
                                       QStringLiteral("/Film 0-00-00.png\": No space left on device"),
                                   30));
    EXPECT_TRUE(
        player->waitForText(kFeedback, QStringLiteral("disk is full"), 30).contains(QStringLiteral("full")));
    // Nothing of the picture is left beside the filler.
    EXPECT_EQ(QDir(folder).entryList(QDir::Files | QDir::Hidden).join(u' ').toStdString(), "filler");
    // With room again, the next one is saved.
    ASSERT_TRUE(QFile::remove(folder + QStringLiteral("/filler")));
    player->key(QStringLiteral("g"));
    EXPECT_TRUE(feedback(QStringLiteral("Screenshot: Film 0-00-00.png")));
    EXPECT_EQ(QImage(folder + QStringLiteral("/Film 0-00-00.png")).size(), QSize(320, 240));
    player->terminate();
}

namespace {

void movePointer(const QPoint& to) {
    QProcess::execute(QStringLiteral("xdotool"),
                      {QStringLiteral("mousemove"), QString::number(to.x()), QString::number(to.y())});
}

}  // namespace

TEST_F(ViewingOnScreen, ThePreviewOverTheSliderShowsTheFrameOfTheTimeUnderThePointer) {
    player->setSetting(QStringLiteral("CNControllerVisible"), true);
    ASSERT_TRUE(player->start({testing_support::mediaPath(QStringLiteral("chapters.mkv"))}));
    player->key(QStringLiteral("space"));
    ASSERT_TRUE(feedback(QStringLiteral("Movie: Pause")));
    // The bar: the dark strip along the bottom of the picture.
    QRect bar;
    ASSERT_TRUE(PlayerProcess::waitForScreen(
        [&](const QImage& shot) {
            bar = PlayerProcess::extentOf(shot, 0xff181818, 3, 2);
            return bar.width() > 400 && bar.height() >= 10;
        },
        30));
    // The slider runs between the play button and the time; two points well inside it, in the
    // second chapter's green (10 to 20 s of 30) and the third's blue (20 to 30 s), over the
    // frames of 10 and 20 s at least.
    const QPoint green(bar.left() + bar.width() * 45 / 100, bar.center().y());
    const QPoint blue(bar.left() + bar.width() * 80 / 100, bar.center().y());
    struct Case {
        QPoint at;
        QRgb colour;
    } cases[] = {{green, 0xff33cc33}, {blue, 0xff3333cc}, {green, 0xff33cc33}};
    for (const Case& c : cases) {
        const int shown = player->logCount(QStringLiteral("SeekPreviewPopup: shown second"));
        movePointer(c.at);
        movePointer(c.at + QPoint(1, 0));
        ASSERT_TRUE(player->waitForLog(QStringLiteral("SeekPreviewPopup: shown second"), 30, shown + 1));
        // Above the pointer: the preview, 160 pixels wide, in that chapter's colour.
        const QRect above(c.at.x() - 100, c.at.y() - 200, 200, 190);
        EXPECT_TRUE(PlayerProcess::waitForScreen(
            [&](const QImage& shot) { return PlayerProcess::pixelsNear(shot, above, c.colour) > 8000; }, 30))
            << "at " << c.at.x();
    }
    // The picture itself is untouched: paused in the first chapter's red.
    EXPECT_GT(PlayerProcess::pixelsNear(PlayerProcess::screenshot(), QRect(400, 100, 480, 200), 0xffcc3333),
              10000);
    EXPECT_EQ(player->logCount(QStringLiteral("ERROR: SeekPreviewDecoder")), 0);
}
