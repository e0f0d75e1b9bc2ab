// The image overlay and the two subtitle views: sizes, scale factors, font scaling and the
// placement against the movie picture, with the main window and a headless movie view.

#include "subtitling/subtitle_views.h"
#include "app/app_controller.h"
#include "overlays/image_overlay.h"
#include "platform/core/notification_center.h"
#include "platform/core/run_loop.h"
#include "platform/movie/movie_view_base.h"
#include "platform/window/window_layer.h"
#include "playback/full_screen_window.h"
#include "playback/movie.h"
#include "playback/movie_view.h"
#include "settings/keys.h"
#include "settings/user_defaults.h"
#include "subtitles/subtitle.h"
#include "subtitles/subtitles.h"
#include "subtitling/subtitle_view_context.h"
#include "subtitling/subtitles_controller.h"

#include "support/test_support.h"

#include <QFile>
#include <QImage>
#include <QTextCharFormat>

#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <ostream>

using platform::RunLoop;
using platform::Screen;
using testing_support::LogCapture;

static void PrintTo(const QRectF& r, std::ostream* os) {
    *os << "(" << r.x() << ", " << r.y() << ", " << r.width() << ", " << r.height() << ")";
}

namespace {

// A text subtitle view whose content needs 400 x 40 points.
class FixedTextSubView : public CNTextSubView {
  public:
    FixedTextSubView(platform::Window* parent, const CNSubtitleViewContext* context)
        : CNTextSubView(parent, CNSubtitlesOverlayStyle, context) {
        setBackgroundOn(false);
    }
    QSizeF contentSize() override { return QSizeF(400, 40); }
};

// An image overlay that counts its layouts.
class CountingImageOverlay : public CNImageOverlay {
  public:
    explicit CountingImageOverlay(platform::Window* parent) : CNImageOverlay(parent, CNVobSubOverlayStyle) {}
    void adoptNewOverlayFrame(const QRectF& frame) override {
        ++layouts;
        CNImageOverlay::adoptNewOverlayFrame(frame);
    }
    int layouts = 0;
};

// The main movie view as the text views' context, without a stream.
struct MovieViewContext : CNSubtitleViewContext {
    explicit MovieViewContext(const std::unique_ptr<CNAppController>& owner) : app(owner) {}
    CNMovieView* movieView() const override { return app ? app->movieView() : nullptr; }
    std::shared_ptr<CNSubtitles> current() const override { return nullptr; }
    const std::unique_ptr<CNAppController>& app;
};

// The application controller with a main window on one screen of `screen` size and a headless
// movie view.
class SubtitleViewsTest : public ::testing::Test {
  protected:
    void SetUp() override {
        CNUserDefaults::resetForTesting(&_store);
        _store.setBool(false, CNAutoloadSubtitles);
        _store.setBool(false, CNControllerVisible);
        _store.setInteger(CNMovieView::kSizeFull, CNDefaultMovieSize);
        RunLoop::setManualClock(true);
    }
    void TearDown() override {
        if (app && app->movieView()) app->movieView()->setMovie(nullptr);
        app.reset();
        window.reset();
        movies.clear();
        RunLoop::setManualClock(false);
        CNUserDefaults::resetForTesting(nullptr);
    }
    void makeWindow(double width, double height) {
        screens.list = {Screen{nullptr, QRectF(0, 0, width, height), true}};
        app = std::make_unique<CNAppController>();
        window = std::make_unique<CNFullScreenWindow>(testing_support::headless(), screens);
        window->setFadingInInterval(0);
        app->setWindow(window.get());
        window->show();
        ASSERT_EQ(window->frame(), QRectF(0, 0, width, height));
    }
    CNMovieView* movieView() const { return app->movieView(); }
    CNMovie* open(const char* clip) {
        movies.push_back(
            CNMovie::movieWithFilePath(testing_support::mediaPath(QString::fromLatin1(clip)), true));
        EXPECT_TRUE(movies.back()) << clip;
        return movies.back().get();
    }
    // Makes `movie` the playlist's current movie: the movie view and the controller take it.
    void makeCurrent(CNMovie* movie) {
        platform::NotificationCenter::defaultCenter().postNotificationName(CNPlaylistMovieChangedNotification,
                                                                           movie);
    }

    platform::UserDefaults _store{QString()};
    // The one screen, of the size each case asks for.
    testing_support::FakeScreens screens;
    std::unique_ptr<CNAppController> app;
    MovieViewContext context{app};
    std::unique_ptr<CNFullScreenWindow> window;
    std::vector<std::unique_ptr<CNMovie>> movies;
};

// The process's resident memory and its peak since the last reset, in bytes (/proc).
long long statusBytes(const char* field) {
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly)) return -1;
    for (const QByteArray& line : status.readAll().split('\n')) {
        if (line.startsWith(field))
            return line.mid(static_cast<qsizetype>(std::strlen(field)))
                       .trimmed()
                       .split(' ')
                       .first()
                       .toLongLong() *
                   1024;
    }
    return -1;
}

// Starts a new peak: the kernel sets the peak to the current resident memory.
bool resetPeakMemory() {
    QFile refs(QStringLiteral("/proc/self/clear_refs"));
    return refs.open(QIODevice::WriteOnly) && refs.write("5") == 1;
}

float pointSize(CNTextSubView& view) {
    return CNFontPointSize(view.textView()->font());
}

}  // namespace

TEST_F(SubtitleViewsTest, AnImageOverlayStretchesItsPictureAndCentresItOnTheBackground) {
    makeWindow(1280, 800);
    CountingImageOverlay overlay(window.get());
    overlay.setBackgroundOn(true);
    overlay.setBackgroundRounded(true);
    overlay.setRadius(10);
    overlay.setFrameOn(false);
    EXPECT_EQ(overlay.scaleX(), 1.0f);
    EXPECT_EQ(overlay.scaleY(), 1.0f);
    QImage picture(100, 20, QImage::Format_RGBA8888_Premultiplied);
    picture.fill(Qt::white);
    overlay.setImage(picture);
    EXPECT_EQ(overlay.contentSize(), QSizeF(100, 20));
    overlay.setScaleX(1.5f, 2.0f);
    EXPECT_EQ(overlay.contentSize(), QSizeF(150, 40));
    EXPECT_EQ(overlay.frame().size(), QSizeF(160, 50));
    EXPECT_EQ(overlay.imageView()->frame(), QRectF(5, 5, 150, 40));

    const int layouts = overlay.layouts;
    const QRectF frame = overlay.frame();
    overlay.setScaleX(1.5f, 2.0f);  // unchanged: no layout
    EXPECT_EQ(overlay.layouts, layouts);
    overlay.setImage(QImage());  // none: view and window keep their size
    EXPECT_TRUE(overlay.image().isNull());
    EXPECT_EQ(overlay.frame(), frame);
    EXPECT_EQ(overlay.contentSize(), QSizeF(150, 40));
    // A picture may be drawn at another size than its pixels (a subpicture in its frame).
    overlay.setImage(picture, QSizeF(50, 10));
    EXPECT_EQ(overlay.contentSize(), QSizeF(75, 20));
}

TEST_F(SubtitleViewsTest, TheSubtitleFontShrinksWithTheMovieButNotBelowTheMinimum) {
    makeWindow(1920, 1080);
    movieView()->setMovie(open("grey640.mp4"));  // 4:3: fitted whole into the screen, 1440 wide
    ASSERT_EQ(movieView()->sizeForFitScreen(CNMovieView::kSizeFull).width(), 1440);
    auto view = CNTextSubView::subTextViewWithParent(window.get(), &context);
    EXPECT_EQ(view->style(), CNSubtitlesOverlayStyle);
    EXPECT_EQ(view->parentWindow(), window.get());
    view->setTextFontSize(36);

    struct Case {
        double movieWidth;
        float minimum;
        float size;
    } cases[] = {
        {720, 20, 20},   // half the fit width: 18 would be below the minimum
        {720, 12, 18},   // ... and is not below this one
        {1440, 12, 36},  // filling the screen: the style's size
        {2880, 12, 36},  // zoomed in: ratio 1, not larger
    };
    for (const Case& c : cases) {
        movieView()->setFrame(QRectF(0, 0, c.movieWidth, c.movieWidth * 0.75));
        view->setTextFontSizeMin(c.minimum);
        view->movieViewSizeChanged(platform::Notification{});
        EXPECT_NEAR(pointSize(*view), c.size, 1e-3) << c.movieWidth << " " << c.minimum;
    }
    // The size change of the movie view reaches the view by itself.
    view->setTextFontSizeMin(12);
    movieView()->setMovieSize(CNMovieView::kSizeHalf, true);  // 320 wide
    EXPECT_NEAR(pointSize(*view), 12, 1e-3);
}

TEST_F(SubtitleViewsTest, TheTextViewHangsBelowOrStandsOnThePictureAndStaysOnScreen) {
    makeWindow(1280, 800);
    movieView()->setMovie(open("grey640.mp4"));
    FixedTextSubView view(window.get(), &context);
    view.setPadding(0);
    struct Case {
        QRectF movie;
        uint32_t alignment;
        bool bar;
        QRectF frame;
    } cases[] = {
        {{0, 100, 1280, 600}, 0x000, false, {440, 60, 400, 40}},   // in the bar under the picture
        {{0, 100, 1280, 600}, 0x010, false, {440, 100, 400, 40}},  // on the picture's bottom edge
        {{0, 100, 1280, 600}, 0x010, true, {440, 116, 400, 40}},   // above the controller bar
        {{0, 100, 1280, 600}, 0x120, false, {440, 0, 400, 40}},    // the screen's bottom, padding 0
        {{0, 0, 1280, 800}, 0x000, false, {440, 0, 400, 40}},      // -40 is below the screen
        {{0, 0, 1280, 800}, 0x000, true, {440, 16, 400, 40}},
        {{0, 100, 1280, 600}, 0x002, false, {880, 60, 400, 40}},  // right, padding 0
        {{0, 100, 1280, 600}, 0x0F1, false, {0, 0, 400, 40}},     // left; other vertical values: P.y
    };
    for (const Case& c : cases) {
        movieView()->showController(c.bar, false);
        movieView()->setFrame(c.movie);
        view.setAlignmentStyle(c.alignment);
        view.contentSizeChanged(nullptr);
        EXPECT_EQ(view.frame(), c.frame) << std::hex << c.alignment << " bar " << c.bar;
    }
    // The padding setting moves the view in from the screen's edge.
    view.setPadding(20);
    view.setAlignmentStyle(0x120);
    EXPECT_EQ(view.frame(), QRectF(440, 20, 400, 40));

    // Without a parent: unplaced, raised to the bottom limit 0.
    window->removeChildWindow(&view);
    view.setBackgroundOn(true);
    view.setBackgroundRounded(true);
    view.setRadius(10);
    EXPECT_EQ(view.frame(), QRectF(-5, 0, 410, 50));
}

TEST_F(SubtitleViewsTest, TheTextViewShowsEntriesWithTheirMarkupAndClearsAfterFadingOut) {
    makeWindow(1280, 800);
    auto view = CNTextSubView::subTextViewWithParent(window.get(), &context);
    view->orderFront();
    view->setFadingInInterval(0.2);
    view->setFadingOutInterval(0.2);
    auto entry = CNSubtitle::subtitleWithText(QStringLiteral("<i>Hello</i> {\\an8}&amp; you"), 0, 1000);
    view->setSubtitle(entry);
    EXPECT_EQ(view->text(), QStringLiteral("Hello & you"));
    ASSERT_EQ(view->textView()->formats().size(), 1);
    EXPECT_TRUE(view->textView()->formats()[0].format.fontItalic());
    EXPECT_EQ(view->fadingState(), CNStyledOverlay::kFadingIn);

    // The same entry again does not restart the fade.
    RunLoop::advance(0.1);
    const float alpha = view->alphaValue();
    platform::Timer* timer = view->fadeTimer();
    view->setSubtitle(entry);
    EXPECT_EQ(view->fadeTimer(), timer);
    EXPECT_EQ(view->alphaValue(), alpha);
    RunLoop::advance(0.2);
    EXPECT_TRUE(view->isVisible());

    // No entry: the text stays while fading out and goes once the fade has ended.
    view->setSubtitle(nullptr);
    EXPECT_EQ(view->fadingState(), CNStyledOverlay::kFadingOut);
    EXPECT_EQ(view->text(), QStringLiteral("Hello & you"));
    RunLoop::advance(0.5);
    EXPECT_FALSE(view->isVisible());
    EXPECT_EQ(view->text(), QString());
    EXPECT_TRUE(view->textView()->formats().isEmpty());

    // Markup alone draws nothing: the view stays hidden, and showing it does not show an empty
    // background.
    view->setSubtitle(CNSubtitle::subtitleWithText(QStringLiteral("{\\an8}<i></i>"), 0, 1000));
    RunLoop::advance(0.5);
    EXPECT_FALSE(view->isVisible());
    view->show();
    EXPECT_FALSE(view->isVisible());
    // A picture entry has no text for this view.
    view->setSubtitle(
        CNSubtitle::subtitleWithImage(QImage(4, 4, QImage::Format_RGBA8888_Premultiplied), 0, 9));
    EXPECT_FALSE(view->isVisible());

    // Hidden with its parent while an entry is set, the view keeps the text for the next show.
    view->setSubtitle(CNSubtitle::subtitleWithText(QStringLiteral("kept"), 0, 1000));
    RunLoop::advance(0.5);
    window->setFadingOutInterval(0);
    window->hide();
    RunLoop::advance(0.5);
    EXPECT_FALSE(view->isVisible());
    EXPECT_EQ(view->text(), QStringLiteral("kept"));
    window->show();
    RunLoop::advance(0.5);
    EXPECT_TRUE(view->isVisible());
}

TEST_F(SubtitleViewsTest, AHugeEntryIsCutToTheScreenAndDrawnInBoundedMemory) {
    makeWindow(1920, 1080);
    auto view = CNTextSubView::subTextViewWithParent(window.get(), &context);
    view->orderFront();
    view->setFadingInInterval(0);
    view->setShadowOn(true);  // the shadow's buffers are the largest part of a drawing
    QString words;
    while (words.size() < 100 * 1024) words += QStringLiteral("lorem ipsum dolor sit amet ");
    QString shortLines;
    for (int i = 0; i < 10000; ++i) shortLines += QStringLiteral("line %1\n").arg(i);
    const struct Case {
        const char* name;
        QString text;
    } cases[] = {
        {"25 KiB of words", words.left(25 * 1024)},
        {"100 KiB of words", words},
        {"a word of 4 MiB", QString(4 * 1024 * 1024, u'w')},
        {"10,000 short lines", shortLines},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        LogCapture log;
        const auto entry = CNSubtitle::subtitleWithText(c.text, 0, 1000);
        ASSERT_TRUE(resetPeakMemory());
        const long long before = statusBytes("VmRSS:");
        view->setSubtitle(entry);
        RunLoop::advance(0.1);
        const QImage drawn = view->textView()->grab().toImage();
        const long long peak = statusBytes("VmHWM:");
        ASSERT_GT(before, 0);
        // A whole 1080p screen of text with its shadow, and no more.
        EXPECT_LE(peak - before, 64LL * 1024 * 1024) << (peak - before) / 1024 / 1024 << " MiB";
        const QSizeF frame = view->textView()->frame().size();
        EXPECT_LE(frame.width(), 1920);
        EXPECT_LE(frame.height(), 1080);
        EXPECT_FALSE(drawn.isNull());
        EXPECT_LE(view->textView()->laidOutLength(), CNTextView::kMaxLaidOutCharacters);
        EXPECT_EQ(log.count(QStringLiteral("does not fit the screen")), 1)
            << log.lines().join(u'\n').toStdString();
        view->setSubtitle(nullptr);
        RunLoop::advance(1);
    }
}

// A 2.35:1 movie in a 16:9 VobSub frame: the frame is centred on the wider picture, so a
// subpicture the DVD put in the frame's bottom bar lies below the picture, in the bar of the
// screen under it.
TEST_F(SubtitleViewsTest, APictureInTheBottomBarOfA16x9FrameGoesBelowAScopeMovie) {
    makeWindow(1280, 800);
    app->subtitles();
    CNMovie* movie = open("wide.mp4");  // wider than 1.5: the frame is shown at 16:9
    movie->addSubtitleFile(
        testing_support::dataPath(QStringLiteral("subtitles/vobsub/one.idx")));  // 720 x 576
    makeCurrent(movie);
    CNImageSubView* view = app->subtitles()->imageView();
    ASSERT_NE(view, nullptr);
    EXPECT_EQ(view->aspect(), kCNAspect16x9);
    // The picture 1280 x 544 (2.35:1), from y 128 up; the 16:9 frame is 720 high, 88 above and
    // below it.
    movieView()->setFrame(QRectF(0, 128, 1280, 544));
    view->movieViewSizeChanged(platform::Notification{});
    EXPECT_FLOAT_EQ(view->scaleX(), 1280.0f / 720);
    EXPECT_FLOAT_EQ(view->scaleY(), 1.25f);
    // The frame's bottom bar (a 2.35:1 picture takes 436 of its 576 lines): 4 lines up, 60 high.
    QImage picture(520, 60, QImage::Format_RGBA8888_Premultiplied);
    picture.fill(Qt::white);
    auto entry = CNSubtitle::subtitleWithImage(picture, 0, 1000);
    entry->setRect(QRectF(100, 4, 520, 60));
    view->setSubtitle(entry);
    const QRectF f = view->frame();
    EXPECT_NEAR(f.x(), 1280.0 / 720 * 100, 1e-3);
    EXPECT_NEAR(f.y(), 128 - 88 + 1.25 * 4, 1e-3);
    EXPECT_NEAR(f.height(), 1.25 * 60, 1e-3);
    EXPECT_LE(f.y() + f.height(), 128.0);  // below the picture
    EXPECT_GE(f.y(), 128.0 - 88);          // and inside the frame
}

TEST_F(SubtitleViewsTest, VobSubPicturesAreScaledToTheMovieAtTheFramesAspect) {
    makeWindow(1280, 800);
    app->subtitles();                      // following the movie changes
    CNMovie* movie = open("grey640.mp4");  // aspect 1.33
    movie->addSubtitleFile(
        testing_support::dataPath(QStringLiteral("subtitles/vobsub/one.idx")));  // 720 x 576
    ASSERT_EQ(movie->subtitles()->size(), 1u);
    makeCurrent(movie);
    CNImageSubView* view = app->subtitles()->imageView();
    ASSERT_NE(view, nullptr);
    EXPECT_EQ(view->style(), CNVobSubOverlayStyle);
    EXPECT_EQ(view->parentWindow(), window.get());
    EXPECT_EQ(view->aspect(), kCNAspect4x3);

    movieView()->setFrame(QRectF(128, 16, 1024, 768));
    view->movieViewSizeChanged(platform::Notification{});
    EXPECT_FLOAT_EQ(view->scaleX(), 1.4222222f);
    EXPECT_FLOAT_EQ(view->scaleY(), 1.3333334f);
    EXPECT_EQ(view->scaleY(), (1024 / kCNAspect4x3) / 576);

    // An entry goes where its rectangle says, in the movie picture (origin at its bottom left).
    QImage picture(520, 60, QImage::Format_RGBA8888_Premultiplied);
    picture.fill(Qt::white);
    auto entry = CNSubtitle::subtitleWithImage(picture, 0, 1000);
    entry->setRect(QRectF(100, 16, 520, 60));
    view->setSubtitle(entry);
    const QRectF f = view->frame();
    EXPECT_NEAR(f.x(), 128 + 1.4222222 * 100, 1e-3);
    EXPECT_NEAR(f.y(), 16 + 1.3333334 * 16, 1e-3);
    EXPECT_NEAR(f.width(), 1.4222222 * 520, 1e-3);
    EXPECT_NEAR(f.height(), 1.3333334 * 60, 1e-3);
    EXPECT_EQ(view->imageView()->frame().size(), f.size());

    // A 16:9 movie: the frame is shown at 16:9, and its height fills the picture's.
    CNMovie* wide = open("wide.mp4");
    wide->addSubtitleFile(testing_support::dataPath(QStringLiteral("subtitles/vobsub/one.idx")));
    makeCurrent(wide);
    EXPECT_EQ(app->subtitles()->imageView(), view);
    EXPECT_EQ(view->aspect(), kCNAspect16x9);
    movieView()->setFrame(QRectF(128, 112, 1024, 576));
    view->movieViewSizeChanged(platform::Notification{});
    EXPECT_FLOAT_EQ(view->scaleX(), 1.4222222f);
    EXPECT_FLOAT_EQ(view->scaleY(), 1.0f);
    // A 4:3 frame area of a 16:9 picture is placed as the same rectangle of the stretched frame.
    view->setSubtitle(nullptr);
    view->setSubtitle(entry);
    EXPECT_NEAR(view->frame().y(), 112 + 16, 1e-3);

    // A decoded picture (indexed, its colours the straight form of premultiplied ones) is drawn
    // as premultiplied RGBA: translucent orange at alpha 136 gives the bytes 136, 68, 34, 136.
    QImage indexed(2, 1, QImage::Format_Indexed8);
    indexed.setColorTable({qUnpremultiply(qRgba(136, 68, 34, 136)), qRgba(0, 0, 0, 0)});
    indexed.setPixel(0, 0, 0);
    indexed.setPixel(1, 0, 1);
    view->setSubtitle(CNSubtitle::subtitleWithImage(indexed, 0, 1000));
    const QImage drawn = view->image();
    ASSERT_EQ(drawn.format(), QImage::Format_RGBA8888_Premultiplied);
    const uchar* bytes = drawn.constScanLine(0);
    EXPECT_EQ(QByteArray(reinterpret_cast<const char*>(bytes), 8), QByteArray("\x88\x44\x22\x88\0\0\0\0", 8));
}
