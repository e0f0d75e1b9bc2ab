// The real player on the X server, with each renderer: the menu bar slides in over the playing
// picture while the pointer rests at the top edge, a right click opens the same menus as a
// context menu, Movie > Double Size and Subtitles > a stream act, and Escape closes a menu
// without quitting, the keys going back to the movie. Read from screenshots: pixels, and the
// texts through tesseract.

#include "support/player_process.h"
#include "support/test_support.h"

#include <QDir>
#include <QGuiApplication>
#include <QImage>
#include <QScreen>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <cstdio>
#include <memory>

using testing_support::waitUntil;

namespace {

struct Word {
    QString text;
    QRect box;  // screen pixels
};

QImage screenshot() {
    return PlayerProcess::screenshot();
}

bool grey(QRgb p) {
    return std::abs(qRed(p) - 0x40) <= 12 && std::abs(qGreen(p) - 0x40) <= 12 &&
           std::abs(qBlue(p) - 0x40) <= 12;
}

bool black(QRgb p) {
    return qRed(p) < 12 && qGreen(p) < 12 && qBlue(p) < 12;
}

// The share of light pixels (a menu's background) in `rect`.
double lightShare(const QImage& shot, const QRect& rect) {
    int light = 0, all = 0;
    for (int y = rect.top(); y <= rect.bottom(); ++y) {
        for (int x = rect.left(); x <= rect.right(); ++x) {
            const QRgb p = shot.pixel(x, y);
            if (qRed(p) > 200 && qGreen(p) > 200 && qBlue(p) > 200) ++light;
            ++all;
        }
    }
    return all ? double(light) / all : 0.0;
}

// The words tesseract reads in `region` of `shot` (enlarged three times for the small menu font).
QList<Word> words(const QImage& shot, const QRect& region) {
    const QRect r = region.intersected(shot.rect());
    QTemporaryDir dir;
    const QString file = dir.filePath(QStringLiteral("region.png"));
    shot.copy(r).scaled(r.size() * 3, Qt::IgnoreAspectRatio, Qt::SmoothTransformation).save(file);
    QProcess ocr;
    ocr.start(QStringLiteral("tesseract"), {file, QStringLiteral("-"), QStringLiteral("--psm"),
                                            QStringLiteral("11"), QStringLiteral("tsv")});
    if (!ocr.waitForFinished(20000)) return {};
    QList<Word> list;
    for (const QString& line : QString::fromUtf8(ocr.readAllStandardOutput()).split(u'\n')) {
        const QStringList f = line.split(u'\t');
        if (f.size() < 12 || f[0] == QLatin1String("level") || f[11].trimmed().isEmpty()) continue;
        const QRect box(f[6].toInt() / 3 + r.left(), f[7].toInt() / 3 + r.top(), f[8].toInt() / 3,
                        f[9].toInt() / 3);
        list << Word{f[11].trimmed(), box};
    }
    return list;
}

// The first word in `region` containing `text` (case ignored), or an empty box.
QRect find(const QImage& shot, const QRect& region, const QString& text) {
    for (const Word& w : words(shot, region)) {
        if (w.text.contains(text, Qt::CaseInsensitive)) return w.box;
    }
    return QRect();
}

class MenusOnX : public ::testing::TestWithParam<const char*> {
  protected:
    void SetUp() override {
        const QString missing = PlayerProcess::missingForWholePlayerTests();
        if (!missing.isEmpty()) GTEST_SKIP() << missing.toStdString();
        _xdotool = QStandardPaths::findExecutable(QStringLiteral("xdotool"));
        _player = std::make_unique<PlayerProcess>(QString::fromLatin1(GetParam()));
        // A movie with two subtitle streams beside it, each showing one word the whole time.
        _movie = _player->copy(QStringLiteral("media/gop1s.mp4"), QStringLiteral("movie.mp4"));
        for (const char* word : {"alpha", "bravo"}) {
            _player->write(QStringLiteral("movie.%1.srt").arg(QLatin1String(word)),
                           QStringLiteral("1\n00:00:00,000 --> 00:59:00,000\n%1\n\n")
                               .arg(QString::fromLatin1(word).toUpper())
                               .toUtf8());
        }
        // The same movie four times: long enough for the whole test.
        ASSERT_TRUE(_player->launch({_movie, _movie, _movie, _movie}));
        _screen = QGuiApplication::primaryScreen()->geometry();
        xdotool({QStringLiteral("mousemove"), QStringLiteral("640"), QStringLiteral("400")});
        ASSERT_TRUE(waitUntil([&] { return grey(screenshot().pixel(_screen.center())); }, 30))
            << "no picture";
    }
    void TearDown() override {
        // What the player did, for a case that failed.
        if (_player && HasFailure()) std::fprintf(stderr, "%s\n", qPrintable(_player->log()));
    }
    bool xdotool(const QStringList& arguments) { return QProcess::execute(_xdotool, arguments) == 0; }
    void moveTo(const QPoint& p) {
        xdotool({QStringLiteral("mousemove"), QString::number(p.x()), QString::number(p.y())});
    }
    // Clicks at `p` once the pointer is there (the X server has moved it).
    void click(const QPoint& p, int button = 1) {
        xdotool({QStringLiteral("mousemove"), QStringLiteral("--sync"), QString::number(p.x()),
                 QString::number(p.y()), QStringLiteral("click"), QString::number(button)});
    }
    void key(const char* name) { xdotool({QStringLiteral("key"), QString::fromLatin1(name)}); }
    // Waits until `text` is read in `region`; its box.
    QRect waitForText(const QRect& region, const QString& text, double seconds = 30) {
        QRect box;
        waitUntil([&] { return !(box = find(screenshot(), region, text)).isEmpty(); }, seconds);
        return box;
    }
    void save(const QImage& shot, const char* what) {
        QDir().mkpath(QStringLiteral(CINELLE_BINARY_DIR "/tests/screenshots"));
        shot.save(QStringLiteral(CINELLE_BINARY_DIR "/tests/screenshots/menus_%1_%2.png")
                      .arg(QLatin1String(GetParam()), QLatin1String(what)));
    }
    // Running, and not on its way out.
    bool running() { return _player->running() && _player->logCount(QStringLiteral("Set Text: Quit")) == 0; }
    // Rests the pointer at the top edge until the bar has slid in; the box of its "Movie" title.
    // Slid in whole (its titles read) however loaded the machine is.
    QRect showBar() {
        moveTo(QPoint(_screen.width() / 2, 0));
        QRect movie;
        waitUntil(
            [&] {
                const QImage shot = screenshot();
                return lightShare(shot, QRect(0, 0, _screen.width(), 18)) > 0.6 &&
                       !(movie = find(shot, QRect(0, 0, _screen.width() / 2, 24), QStringLiteral("Movie")))
                            .isEmpty();
            },
            30);
        return movie;
    }
    QRect topStrip() const { return QRect(0, 0, _screen.width(), 14); }

    QString _xdotool;
    std::unique_ptr<PlayerProcess> _player;
    QString _movie;
    QRect _screen;
};

}  // namespace

TEST_P(MenusOnX, TheMenuBarSlidesInAtTheTopEdgeAndItsMenusAct) {
    const QRect lowerHalf(0, _screen.height() / 2, _screen.width(), _screen.height() / 2);
    // Hidden while the pointer is elsewhere; the first stream's text is up.
    EXPECT_LT(lightShare(screenshot(), topStrip()), 0.1);
    EXPECT_FALSE(waitForText(lowerHalf, QStringLiteral("ALPHA")).isEmpty());

    // Resting at the top edge: the bar comes over the playing picture.
    const QRect movie = showBar();
    ASSERT_FALSE(movie.isEmpty());
    QImage shot = screenshot();
    save(shot, "bar");
    const QRect bar(0, 0, _screen.width() / 2, 24);
    EXPECT_FALSE(find(shot, bar, QStringLiteral("Subtitles")).isEmpty());
    EXPECT_FALSE(find(shot, bar, QStringLiteral("Playlist")).isEmpty());
    EXPECT_TRUE(grey(shot.pixel(_screen.center())));  // the picture below

    // Movie > Double Size: the 160 x 120 movie shrinks from the screen's height to 240 high.
    const QPoint aside(_screen.center().x() - 250, _screen.center().y());
    EXPECT_TRUE(grey(shot.pixel(aside)));
    click(movie.center());
    const QRect menuArea(0, 0, _screen.width() / 2, _screen.height());
    const QRect doubleSize = waitForText(menuArea, QStringLiteral("Double"));
    ASSERT_FALSE(doubleSize.isEmpty());
    save(screenshot(), "movie_menu");
    click(doubleSize.center());
    EXPECT_TRUE(waitUntil([&] { return black(screenshot().pixel(aside)); }, 30));
    EXPECT_TRUE(grey(screenshot().pixel(_screen.center())));

    // Escape closes an open menu of the bar; the player goes on.
    const QRect again = showBar();
    ASSERT_FALSE(again.isEmpty());
    click(again.center());
    ASSERT_FALSE(waitForText(menuArea, QStringLiteral("Double")).isEmpty());
    key("Escape");
    EXPECT_TRUE(
        waitUntil([&] { return find(screenshot(), menuArea, QStringLiteral("Double")).isEmpty(); }, 30));

    // Away from the edge the bar leaves.
    moveTo(_screen.center() + QPoint(0, 100));
    EXPECT_TRUE(waitUntil([&] { return lightShare(screenshot(), topStrip()) < 0.1; }, 30));
    // The player took a key after the Escape, not as a quit: it is still here.
    key("m");
    EXPECT_TRUE(_player->waitForLog(QStringLiteral("Set Text: Mute"), 30));
    EXPECT_TRUE(running());
}

TEST_P(MenusOnX, ARightClickOpensTheMenusAndEscapeGivesTheKeysBack) {
    const QRect lowerHalf(0, _screen.height() / 2, _screen.width(), _screen.height() / 2);
    ASSERT_FALSE(waitForText(lowerHalf, QStringLiteral("ALPHA")).isEmpty());
    const QPoint at(_screen.width() / 4, _screen.height() / 4);
    click(at, 3);
    const QRect menuArea(at.x(), at.y(), _screen.width() / 2, _screen.height() / 2);
    const QRect subtitles = waitForText(menuArea, QStringLiteral("Subtitles"));
    ASSERT_FALSE(subtitles.isEmpty());
    QImage shot = screenshot();
    save(shot, "context_menu");
    EXPECT_FALSE(find(shot, menuArea, QStringLiteral("Volume")).isEmpty());
    EXPECT_GT(lightShare(shot, QRect(subtitles.left(), subtitles.top(), 60, subtitles.height())), 0.5);

    // Subtitles > the second stream: its text replaces the first one's.
    moveTo(subtitles.center());
    const QRect streams(subtitles.left(), 0, _screen.width() - subtitles.left(), _screen.height());
    const QRect bravo = waitForText(streams, QStringLiteral("bravo"));
    ASSERT_FALSE(bravo.isEmpty());
    save(screenshot(), "subtitles_menu");
    // Along the submenu first, so the pointer does not cross the other items.
    moveTo(QPoint(bravo.center().x(), subtitles.center().y()));
    click(bravo.center());
    EXPECT_FALSE(waitForText(lowerHalf, QStringLiteral("BRAVO")).isEmpty());
    EXPECT_TRUE(find(screenshot(), lowerHalf, QStringLiteral("ALPHA")).isEmpty());

    // Escape closes the context menu and does not quit; the next key reaches the movie.
    click(at, 3);
    ASSERT_FALSE(waitForText(menuArea, QStringLiteral("Subtitles")).isEmpty());
    key("Escape");
    EXPECT_TRUE(
        waitUntil([&] { return find(screenshot(), menuArea, QStringLiteral("Subtitles")).isEmpty(); }, 30));
    // Shift+D brings the on-screen display's volume line, which stays up.
    key("shift+d");
    const bool shown =
        !waitForText(QRect(QPoint(0, 0), _screen.size()), QStringLiteral("Volume"), 30).isEmpty();
    if (!shown) save(screenshot(), "after_escape");
    EXPECT_TRUE(shown);
    EXPECT_TRUE(running());
}

INSTANTIATE_TEST_SUITE_P(Renderers, MenusOnX, ::testing::Values("software", "opengl"));
