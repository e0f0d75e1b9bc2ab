#include "playback/full_screen_window.h"

#include "settings/keys.h"
#include "settings/user_defaults.h"
#include "platform/core/application.h"
#include "platform/core/log.h"
#include "playback/movie_view.h"
#include "playback/playback_delegate.h"

#include <QKeyEvent>
#include <QScreen>

namespace {

// Scroll directions of the zones, in the order they are installed.
constexpr int32_t kLeftBottom = CNMovieView::kScrollLeft | CNMovieView::kScrollBottom;
constexpr int32_t kLeftTop = CNMovieView::kScrollLeft | CNMovieView::kScrollTop;
constexpr int32_t kRightTop = CNMovieView::kScrollRight | CNMovieView::kScrollTop;
constexpr int32_t kRightBottom = CNMovieView::kScrollRight | CNMovieView::kScrollBottom;

}  // namespace

// Falls back to the main screen when the stored index is out of range or names a screen that is
// not a real device.
QRectF CNFullScreenWindow::chosenScreenFrame(const platform::ScreenList& screenList) {
    const QList<platform::Screen> screens = screenList.screens();
    const long long index = CNUserDefaults::standardUserDefaults()->integerForKey(CNMainWindowScreen);
    // The unsigned casts let one comparison reject negative indexes too: -1 becomes the largest
    // 64-bit value, which no list size exceeds. This test has to come before the list access it
    // guards.
    if (static_cast<unsigned long long>(index) < static_cast<unsigned long long>(screens.size()) &&
        screens[static_cast<qsizetype>(index)].isDeviceScreen) {
        return screens[static_cast<qsizetype>(index)].frame;
    }
    return screenList.mainScreen().frame;
}

// The base class is constructed before any member, so the frame is computed from the `screens`
// parameter and not from `_screens`, which is not bound yet at that point.
CNFullScreenWindow::CNFullScreenWindow(const platform::MovieViewBase::Presentation& presentation,
                                       const platform::ScreenList& screens)
    : CNParentOverlay(chosenScreenFrame(screens), CNFullscreenOverlayStyle), _screens(screens) {
    widget()->setWindowTitle(QStringLiteral("Cinelle"));
    _movieView = new CNMovieView(QRectF(), contentView(), presentation);
    _movieView->awakeFromNib();
    _movieView->setFocus();
    _terminating = false;
    setLevel(static_cast<int>(CNUserDefaults::standardUserDefaults()->integerForKey(CNMainWindowLayer)));
    // Needed for the cursor-hiding delay: without this flag mouseMoved is not called. The edge
    // zones work without it.
    if (!acceptsMouseMovedEvents()) setAcceptsMouseMovedEvents(true);
    registerForDraggedTypes({platform::kURLListDragType});
    // The zones are laid out from frame(), which the base constructor has already set.
    addTrackingRects();
}

void CNFullScreenWindow::setDelegate(CNPlaybackDelegate* delegate) {
    _delegate = delegate;
    if (_movieView) _movieView->setDelegate(delegate);
}

CNFullScreenWindow::~CNFullScreenWindow() {
    removeTrackingRects();
    // The movie view lets go of its movie (and its render context) while the window exists.
    delete _movieView;
    // The handlers test this pointer, so clearing it keeps a late call from reaching the deleted
    // view.
    _movieView = nullptr;
}

int32_t CNFullScreenWindow::_directionWithTag(int32_t tag) const {
    // A zone that is not installed has tag 0, so without this test a tag of 0 would match the
    // first such field and return its direction.
    if (tag == 0) return 0;
    if (tag == _trLeftBottom) return kLeftBottom;
    if (tag == _trLeft) return CNMovieView::kScrollLeft;
    if (tag == _trLeftTop) return kLeftTop;
    if (tag == _trTop) return CNMovieView::kScrollTop;
    if (tag == _trRightTop) return kRightTop;
    if (tag == _trRight) return CNMovieView::kScrollRight;
    if (tag == _trRightBottom) return kRightBottom;
    if (tag == _trBottom) return CNMovieView::kScrollBottom;
    return 0;
}

// Keys and mouse

void CNFullScreenWindow::keyDown(QKeyEvent* event) {
    event->accept();  // no key goes further than the main window
    if (platform::charactersIgnoringModifiers(event) == QString(QChar(0x1B))) {
        CN_TRACE(QStringLiteral("%1: ESC pressed. Terminating app.").arg(className()));
        if (_delegate) _delegate->quitWithFeedback();
        return;
    }
    CN_TRACE(QStringLiteral("%1: NOT HANDLED! Next Responder: 0x%2")
                 .arg(className())
                 .arg(static_cast<quint32>(reinterpret_cast<quintptr>(platform::Application::shared())), 8,
                      16, QLatin1Char('0')));
}

void CNFullScreenWindow::mouseMoved(QMouseEvent* event) {
    CNParentOverlay::mouseMoved(event);
    if (_delegate) _delegate->scheduleCursorHide();
}

void CNFullScreenWindow::mouseUp(QMouseEvent* event) {
    CNParentOverlay::mouseUp(event);
    if (_delegate) _delegate->scheduleCursorHide();
}

void CNFullScreenWindow::rightMouseUp(QMouseEvent* event) {
    CNParentOverlay::rightMouseUp(event);
    if (_delegate) _delegate->scheduleCursorHide();
}

void CNFullScreenWindow::otherMouseUp(QMouseEvent* event) {
    CNParentOverlay::otherMouseUp(event);
    if (_delegate) _delegate->scheduleCursorHide();
}

// Edge zones

void CNFullScreenWindow::removeTrackingRects() {
    // Iterates over pointers to the fields so that each one is reset to 0 after its rectangle is
    // removed.
    for (int32_t* tag : {&_trLeftBottom, &_trLeft, &_trLeftTop, &_trTop, &_trRightTop, &_trRight,
                         &_trRightBottom, &_trBottom}) {
        removeTrackingRect(*tag);
        *tag = 0;
    }
}

// Installs the zones edge to edge without overlap, with y growing upwards. In a 1920 by 1080
// window the left zone is 100 wide and runs from y 100 to 980, and the top zone starts at x 100, y
// 980 and is 1720 wide. Each call overwrites the stored tags, so call removeTrackingRects first
// when zones are already installed, or the old rectangles can no longer be removed by tag.
void CNFullScreenWindow::addTrackingRects() {
    const double W = frame().width();
    const double H = frame().height();
    const double z = kZoneSize;
    _trLeftBottom = addTrackingRect(QRectF(0, 0, z, z), false);
    _trLeft = addTrackingRect(QRectF(0, z, z, H - 2 * z), false);
    _trLeftTop = addTrackingRect(QRectF(0, H - z, z, z), false);
    _trTop = addTrackingRect(QRectF(z, H - z, W - 2 * z, z), false);
    _trRightTop = addTrackingRect(QRectF(W - z, H - z, z, z), false);
    _trRight = addTrackingRect(QRectF(W - z, z, z, H - 2 * z), false);
    _trRightBottom = addTrackingRect(QRectF(W - z, 0, z, z), false);
    _trBottom = addTrackingRect(QRectF(z, 0, W - 2 * z, z), false);
}

void CNFullScreenWindow::mouseEntered(const platform::TrackingEvent& event) {
    const int32_t direction = _directionWithTag(event.tag);
    if (direction != 0 && _movieView) _movieView->startAutoscroll(direction);
}

void CNFullScreenWindow::mouseExited(const platform::TrackingEvent& event) {
    const int32_t direction = _directionWithTag(event.tag);
    if (direction != 0 && _movieView) _movieView->stopAutoscroll(direction);
}

// Showing, hiding, termination

void CNFullScreenWindow::show() {
    if (!isOnScreen()) {
        makeKeyAndOrderFront();
        if (_movieView) _movieView->setFocus();
    }
    CN_TRACE(QStringLiteral("%1: shown at monotonic %2")
                 .arg(className(), platform::monotonicText(platform::monotonicSeconds())));
    CNParentOverlay::show();
}

void CNFullScreenWindow::postFadeIn() {
    CNParentOverlay::postFadeIn();
    CN_TRACE(QStringLiteral("%1: faded in at monotonic %2")
                 .arg(className(), platform::monotonicText(platform::monotonicSeconds())));
}

void CNFullScreenWindow::postFadeOut() {
    CNParentOverlay::postFadeOut();
    // Sent only when quitting, so an ordinary fade-out leaves the application running.
    if (_terminating) platform::Application::shared()->replyToApplicationShouldTerminate(true);
}

void CNFullScreenWindow::adoptScreen(const platform::Screen* screen) {
    if (!screen) return;
    show();
    setFrame(screen->frame, false);
}

// Converts Qt's top-left geometry to bottom-left screen coordinates first. The temporary Screen
// lives on the stack, which suffices because the other overload uses it only during the call.
void CNFullScreenWindow::adoptScreen(QScreen* screen) {
    if (!screen) return;
    platform::Screen s;
    s.qtScreen = screen;
    s.frame = platform::frameFromQtRect(QRectF(screen->geometry()));
    adoptScreen(&s);
}

// One table serves both the list of keys and the dispatch of changes, so a setting added here is
// covered by both. It is static because the returned span only refers to it.
std::span<const CNLiveSetting<CNFullScreenWindow>> CNFullScreenWindow::liveSettingTable() {
    static const CNLiveSetting<CNFullScreenWindow> table[] = {
        {&CNMainWindowLayer,
         [](CNFullScreenWindow& w) {
             w.setLevel(
                 static_cast<int>(CNUserDefaults::standardUserDefaults()->integerForKey(CNMainWindowLayer)));
         }},
    };
    return table;
}

QStringList CNFullScreenWindow::liveSettings() {
    return CNLiveSettingKeys(liveSettingTable());
}

bool CNFullScreenWindow::preferencesChanged(const platform::Notification& notification) {
    // A change handled by this table stops here; the overlay sees only the others.
    if (CNApplyLiveSetting(liveSettingTable(), *this, notification)) return true;
    return CNParentOverlay::preferencesChanged(notification);
}

int CNFullScreenWindow::draggingEntered(const platform::DraggingInfo& info) {
    return _delegate ? _delegate->draggingEntered(info.data, info.sourceOperationMask)
                     : platform::kDragOperationNone;
}

bool CNFullScreenWindow::performDragOperation(const platform::DraggingInfo& info) {
    return _delegate && _delegate->performDragOperation(info.data, info.sourceOperationMask);
}

bool CNFullScreenWindow::windowShouldClose() {
    platform::Application::shared()->terminate();
    // Refuses the close itself, so the window stays while the application runs its own
    // termination.
    return false;
}
