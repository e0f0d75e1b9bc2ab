#include "playback/movie_view.h"

#include "overlays/feedback_overlay.h"
#include "platform/core/localization.h"
#include "platform/core/log.h"
#include "platform/core/run_loop.h"
#include "platform/movie/movie_screenshots.h"
#include "playback/movie.h"
#include "playback/movie_chapters.h"
#include "playback/playback_delegate.h"
#include "playback/player_tracks.h"
#include "settings/keys.h"
#include "settings/user_defaults.h"

#include <QApplication>
#include <QKeyEvent>

#include <algorithm>
#include <cmath>

namespace {

// How far above a whole pixel a fitted length may lie from the rounding of its factors and still
// count as that pixel (640 x 480 fitted to 900 high is 1200 wide, not 1200.0001).
constexpr double kFitSlack = 1e-3;

}  // namespace

CNMovieView::CNMovieView(const QRectF& frame, QWidget* parent,
                         const platform::MovieViewBase::Presentation& presentation)
    : platform::MovieViewBase(parent, presentation) {
    (void)frame;  // sized later, for its movie
    setFrame(QRectF());
    setEditable(false);
    _state = State{};
    _size = static_cast<int32_t>(CNUserDefaults::standardUserDefaults()->integerForKey(CNDefaultMovieSize));
    _playerTracks = std::make_unique<CNPlayerTracks>(player());
    _chapters = std::make_unique<CNMovieChapters>(this);
    _screenshots = std::make_unique<platform::MovieScreenshots>(player());
    _observers.add(CNPlaylistMovieChangedNotification,
                   [this](const platform::Notification& n) { currentMovieChanged(n); });
    _observers.add(CNPreferencesChangedNotification,
                   [this](const platform::Notification& n) { preferencesChanged(n); });
    registerForDraggedTypes({platform::kURLListDragType});
    _scrollTimer.reset();
    _direction = 0;
}

CNMovieView::~CNMovieView() {
    _observers.removeAll();
    if (_scrollTimer) _scrollTimer->invalidate();
    if (_movie) _movie->cancelCallbacks();
    setMovieHandle(nullptr);
    _screenshots.reset();
    _chapters.reset();
    _playerTracks.reset();
}

void CNMovieView::awakeFromNib() {
    _size = static_cast<int32_t>(CNUserDefaults::standardUserDefaults()->integerForKey(CNDefaultMovieSize));
}

QString CNMovieView::className() const {
    return QString::fromLatin1(metaObject()->className());
}

// Movie

void CNMovieView::setMovie(CNMovie* movie) {
    // The old area is marked for redraw while frame() still describes it; the frame is emptied
    // further down.
    setSuperviewNeedsDisplayInRect(frame());
    stop();
    // Done while _movie is still the old movie. Otherwise its callbacks would go on posting for a
    // movie that is no longer shown.
    if (_movie) _movie->cancelCallbacks();
    if (_delegate) _delegate->movieViewWillChangeMovie();
    // The volume belongs to the view and not to the movie, so it is carried across the change of
    // handle and set again below.
    const float remembered = volume();
    setFrame(QRectF());
    // The controller is shown during the change; the user's preference is applied again once the
    // new movie is in place.
    showController(true, false);
    _movie = movie;
    setMovieHandle(movie ? movie->QTMovie() : nullptr);
    // Fast play ends with its movie: the next one plays at normal speed.
    setRate(1.0f);
    if (_movie) _movie->resetCallbacks();
    setVolume(remembered);
    showController(CNUserDefaults::standardUserDefaults()->boolForKey(CNControllerVisible), true);
    // Forced, because the mode is usually unchanged and the early return would leave the frame
    // empty. With a null movie the frame stays empty.
    setMovieSize(_size, true);
}

void CNMovieView::currentMovieChanged(const platform::Notification& notification) {
    setMovie(notification.objectAs<CNMovie>());
    gotoBeginning();
}

void CNMovieView::start() {
    CN_TRACE(QStringLiteral("%1: Start Playing movie").arg(className()));
    MovieViewBase::start();
}

void CNMovieView::stop() {
    CN_TRACE(QStringLiteral("%1: Stop Playing movie").arg(className()));
    MovieViewBase::stop();
}

// Holds a single state: a second save replaces the first.
void CNMovieView::saveMovieState() {
    _state.isPlaying = isPlaying();
    _state.rate = rate();
    CN_TRACE(QStringLiteral("%1: Saved movie state: playing: %2, rate: %3")
                 .arg(className())
                 .arg(_state.isPlaying ? 1 : 0)
                 .arg(static_cast<double>(_state.rate)));
}

// A state saved while paused does not call stop(), so a movie that has been started since is not
// halted by that call. Before any save the values are those of a default State.
void CNMovieView::restoreMovieState() {
    if (_state.isPlaying) start();
    setRate(_state.rate);
    CN_TRACE(QStringLiteral("%1: Restored movie state: playing: %2, rate: %3")
                 .arg(className())
                 .arg(_state.isPlaying ? 1 : 0)
                 .arg(static_cast<double>(_state.rate)));
}

// Geometry

void CNMovieView::setMovieSize(int32_t mode, bool forceRecalc) {
    if (mode == _size && !forceRecalc) return;
    CN_TRACE(QStringLiteral("%1: Changing movie size. Old size: %2, new size: %3, force recalc: %4")
                 .arg(className())
                 .arg(_size)
                 .arg(mode)
                 .arg(forceRecalc ? 1 : 0));
    _size = mode;
    _atLargestSize = false;
    platform::Window* win = window();
    if (!win || !_movie) return;
    auto* defaults = CNUserDefaults::standardUserDefaults();
    QSizeF size = frame().size();
    switch (mode) {
        case kSizeHalf:
            size = sizeForMagnification(0.5f);
            break;
        case kSizeNormal:
            size = sizeForMagnification(1.0f);
            break;
        case kSizeDouble:
            size = sizeForMagnification(2.0f);
            break;
        case kSizeBigger: {
            _size = kSizeCustom;
            float k = static_cast<float>(static_cast<double>(magnification()) + kSizeStep);
            // Past the largest scale the renderers fail (one flat quadrant, gigabytes of picture).
            const QSizeF natural = naturalSize();
            const double side = std::max(natural.width(), natural.height());
            const QSizeF screen = win->frame().size();
            const double largest =
                std::min(kLargestSide, kLargestScreenMultiple * std::max(screen.width(), screen.height()));
            if (side > 0 && k * side >= largest) {
                k = static_cast<float>(largest / side);
                _atLargestSize = true;
            }
            size = sizeForMagnification(k);
            defaults->setFloat(k, CNDefaultMovieSizeScale);
            break;
        }
        case kSizeSmaller: {
            _size = kSizeCustom;
            const float g = magnification();
            if (g > 0.19f) {
                const float k = static_cast<float>(static_cast<double>(g) - kSizeStep);
                defaults->setFloat(k, CNDefaultMovieSizeScale);
                size = sizeForMagnification(k);
            }
            break;
        }
        case kSizeFull:
        case kSizeFitWidth:
        case kSizeFitHeight:
            size = sizeForFitScreen(mode);
            break;
        case kSizeCustom: {
            const float scale = defaults->floatForKey(CNDefaultMovieSizeScale);
            size = scale > 0 ? sizeForMagnification(scale) : sizeForFitScreen(kSizeCustom);
            break;
        }
        default:
            size = sizeForFitScreen(kSizeFull);
            break;
    }
    const QSizeF window = win->frame().size();
    const float x = 0.5f * static_cast<float>(window.width() - size.width());
    const float y = 0.5f * static_cast<float>(window.height() - size.height());
    setSuperviewNeedsDisplayInRect(frame().adjusted(-1, -1, 1, 1));
    setFrame(QRectF(x, y, size.width(), size.height()));
    update();
    defaults->setInteger(_size, CNDefaultMovieSize);
    platform::NotificationCenter::defaultCenter().postNotificationName(CNMovieViewSizeChangedNotification,
                                                                       this);
}

QSizeF CNMovieView::sizeForFitScreen(int32_t mode) const {
    platform::Window* win = window();
    if (!win || !_movie) return QSizeF(0, 0);
    const QSizeF natural = naturalSize();
    const float bar = isControllerVisible() ? kControllerBarHeight : 0.0f;
    const float W = static_cast<float>(win->frame().width());
    const float H = static_cast<float>(win->frame().height()) - bar;
    if (natural.isEmpty()) {
        // Nothing to show (sound only): the bar alone, across the window.
        return QSizeF(bar > 0 ? W : 0, bar);
    }
    const float a = static_cast<float>(natural.width() / natural.height());
    const float A = W / H;
    // The side that fits the window is exact; the other is rounded up to a whole pixel, so that
    // the picture, drawn in the view's whole pixels at its own shape, covers the fitted side (a
    // 16:9 movie 1024 high is 1820.4 wide: 1820 pixels would leave it 1023.75 high).
    const auto wholeAbove = [](double length) { return std::ceil(length - kFitSlack); };
    const QSizeF fitWidth(W, wholeAbove(W / a));
    const QSizeF fitHeight(wholeAbove(a * H), H);
    QSizeF size;
    if (mode == kSizeFull) {
        size = a > A ? fitWidth : fitHeight;
    } else if (mode == kSizeFitWidth) {
        size = fitWidth;
    } else {
        size = fitHeight;
    }
    size.setHeight(size.height() + bar);
    return size;
}

// Takes the bar's height off the base class result while the controller is hidden. The height test
// keeps the result above zero.
QSizeF CNMovieView::sizeForMagnification(float factor) const {
    QSizeF size = MovieViewBase::sizeForMagnification(factor);
    if (!isControllerVisible() && size.height() > kControllerBarHeight)
        size.setHeight(size.height() - kControllerBarHeight);
    return size;
}

// Measured from the current frame width: 960 for a movie 1920 wide is 0.5. Without a natural width
// it is 0, which avoids a division by zero.
float CNMovieView::magnification() const {
    const double natural = naturalSize().width();
    return natural > 0 ? static_cast<float>(frame().width() / natural) : 0.0f;
}

float CNMovieView::aspectRatio() const {
    const QSizeF natural = naturalSize();
    return natural.height() > 0 ? static_cast<float>(natural.width() / natural.height()) : 0.0f;
}

// Takes the state before the change, hence "Hiding" for a controller that is visible now.
void CNMovieView::traceController(bool visibleNow) const {
    CN_TRACE(QStringLiteral("%1: %2 movie contoller.")
                 .arg(className(), visibleNow ? QStringLiteral("Hiding") : QStringLiteral("Showing")));
}

void CNMovieView::toggleController() {
    const bool visible = isControllerVisible();
    traceController(visible);
    showController(!visible, true);
    // The bar changes the height of the same mode, so the size has to be forced.
    setMovieSize(_size, true);
    CNUserDefaults::standardUserDefaults()->setBool(!visible, CNControllerVisible);
}

// liveSettings() and preferencesChanged() both read this table, so the published keys and the
// applied actions cannot drift apart. A new live setting needs just a new row. The table is
// static, so the returned span stays valid.
std::span<const CNLiveSetting<CNMovieView>> CNMovieView::liveSettingTable() {
    static const CNLiveSetting<CNMovieView> table[] = {
        {&CNControllerVisible,
         [](CNMovieView& v) {
             v.traceController(v.isControllerVisible());
             v.showController(CNUserDefaults::standardUserDefaults()->boolForKey(CNControllerVisible), true);
             v.setMovieSize(v._size, true);
         }},
        {&CNDefaultMovieSize,
         [](CNMovieView& v) {
             v.setMovieSize(static_cast<int32_t>(
                                CNUserDefaults::standardUserDefaults()->integerForKey(CNDefaultMovieSize)),
                            false);
         }},
        {&CNPreferredAudioLanguages, [](CNMovieView& v) { v._playerTracks->applyPreferredAudioLanguages(); }},
        {&CNHardwareDecoding, [](CNMovieView& v) { v._playerTracks->applyHardwareDecoding(); }},
    };
    return table;
}

QStringList CNMovieView::liveSettings() {
    return CNLiveSettingKeys(liveSettingTable());
}

void CNMovieView::preferencesChanged(const platform::Notification& notification) {
    CNApplyLiveSetting(liveSettingTable(), *this, notification);
}

// Volume and time

void CNMovieView::setVolume(float value) {
    // Posts even if the value is the same, so each setMovie() also announces the volume.
    setBaseVolume(value);
    platform::NotificationCenter::defaultCenter().postNotificationName(CNMovieVolumeChangedNotification,
                                                                       this);
}

// Adding 0.005 rounds to the nearest percent. A volume of 0.7 is stored as 0.69999999 in a float
// and would be cut to 69%; with the addition it shows 70%.
QString CNMovieView::volumeInfoAsString() const {
    const QString value = isMuted() ? CNLocalizedString(QT_TRANSLATE_NOOP("Localizable", "Muted"))
                                    : QStringLiteral("%1%").arg(static_cast<int>((volume() + 0.005) * 100.0));
    return CNLocalizedString(QT_TRANSLATE_NOOP("Localizable", "Volume: %@"))
        .replace(QLatin1String("%@"), value);
}

QString CNMovieView::mutedInfoAsString() const {
    return CNLocalizedString(QT_TRANSLATE_NOOP("Localizable", "Mute: %@"))
        .replace(QLatin1String("%@"), isMuted() ? CNLocalizedString(QT_TRANSLATE_NOOP("Localizable", "On"))
                                                : CNLocalizedString(QT_TRANSLATE_NOOP("Localizable", "Off")));
}

int32_t CNMovieView::time() const {
    return _movie ? _movie->time() : 0;
}

void CNMovieView::setTime(int32_t t) {
    if (_movie) _movie->setTime(t);
}

// Seconds are turned into movie units and the result is kept within the movie. At time 6000 with
// scale 600, going back 15 seconds gives 6000 - 9000 = -3000, which becomes 0. The clamp is done
// in double, before the cast, so a long jump cannot overflow int32_t.
void CNMovieView::jump(int32_t direction, double seconds) {
    if (!_movie) return;
    const double target = static_cast<double>(time()) +
                          static_cast<double>(direction) * seconds * static_cast<double>(_movie->timeScale());
    const double duration = _movie->duration();
    setTime(static_cast<int32_t>(std::clamp(std::trunc(target), 0.0, duration)));
}

// Keys

void CNMovieView::keyDown(QKeyEvent* event) {
    // A key the delegate takes does not reach the base class and gives no feedback here.
    if (_delegate && _delegate->playbackKeyEvent(event)) {
        event->accept();
        return;
    }
    // The base class acts first, so isPlaying() below tells the state after the key press.
    MovieViewBase::keyDown(event);
    const QString characters = platform::charactersIgnoringModifiers(event).toLower();
    if (characters.isEmpty()) return;  // a dead key: no feedback
    const char16_t first = characters.at(0).unicode();
    QString feedback;
    if (first == 0xF702) {
        feedback = CNLocalizedString(QT_TRANSLATE_NOOP("Localizable", "Step Backward"));
    } else if (first == 0xF703) {
        feedback = CNLocalizedString(QT_TRANSLATE_NOOP("Localizable", "Step Forward"));
    } else if (first == u' ') {
        feedback = isPlaying() ? CNLocalizedString(QT_TRANSLATE_NOOP("Localizable", "Movie: Play"))
                               : CNLocalizedString(QT_TRANSLATE_NOOP("Localizable", "Movie: Pause"));
    } else {
        return;
    }
    // Just the three keys above get this far, so other keys do not beep when there is no movie.
    if (!_movie) {
        QApplication::beep();
        return;
    }
    CNFeedbackOverlay::sharedFeedbackOverlay()->postFeedback(feedback);
}

// Unlike keyDown(), the delegate's answer is not used: the base class receives every release.
void CNMovieView::keyUp(QKeyEvent* event) {
    if (_delegate) _delegate->playbackKeyEvent(event);
    MovieViewBase::keyUp(event);
}

// Drops

int CNMovieView::draggingEntered(const platform::DraggingInfo& info) {
    // Without a delegate nobody can take the files, so the drop is refused.
    return _delegate ? _delegate->draggingEntered(info.data, info.sourceOperationMask)
                     : platform::kDragOperationNone;
}

int CNMovieView::draggingUpdated(const platform::DraggingInfo& info) {
    return _delegate ? _delegate->draggingUpdated(info.data, info.sourceOperationMask)
                     : platform::kDragOperationNone;
}

bool CNMovieView::performDragOperation(const platform::DraggingInfo& info) {
    return _delegate && _delegate->performDragOperation(info.data, info.sourceOperationMask);
}

void CNMovieView::concludeDragOperation(const platform::DraggingInfo&) {}

// Scrolling

QRectF CNMovieView::contentBounds() const {
    // Outside a window the superview's bounds stand in as the visible area.
    if (platform::Window* win = window()) return win->contentBounds();
    return superviewBounds();
}

bool CNMovieView::isAutoscrolling() const {
    return _scrollTimer && _scrollTimer->isValid();
}

// Directions are bits and can be combined. The new direction is stored even if the timer runs
// already, so a running scroll turns at its next tick instead of starting a second timer.
void CNMovieView::startAutoscroll(int32_t direction) {
    _direction = direction;
    const QRectF f = frame();
    const QRectF b = contentBounds();
    // Origin bottom left: top() of a QRectF is its smallest y, so the edges are spelt out.
    const double fLeft = f.x(), fRight = f.x() + f.width(), fBottom = f.y(), fTop = f.y() + f.height();
    const double bLeft = b.x(), bRight = b.x() + b.width(), bBottom = b.y(), bTop = b.y() + b.height();
    // Scrolling towards a side makes sense just while the view reaches past the visible area
    // there. A frame from -100 to 900 in bounds from 0 to 800 can scroll both left and right.
    const bool possible =
        ((direction & kScrollLeft) && bLeft > fLeft) || ((direction & kScrollTop) && fTop > bTop) ||
        ((direction & kScrollRight) && fRight > bRight) || ((direction & kScrollBottom) && bBottom > fBottom);
    if (possible && !isAutoscrolling()) {
        _scrollTimer = platform::Timer::scheduledTimer(kAutoscrollInterval, true,
                                                       [this](platform::Timer&) { autoscroll(); });
    }
}

void CNMovieView::stopAutoscroll(int32_t direction) {
    // A stop counts for the latest direction only. After starting left and then right, the stop
    // for left is ignored and the view keeps moving right.
    if (direction != _direction || !isAutoscrolling()) return;
    _scrollTimer->invalidate();
    _scrollTimer.reset();
}

void CNMovieView::autoscroll() {
    // Four movie pixels per tick at any size: 2 units at magnification 0.5, 8 at 2. If opposite
    // bits are both set, left wins over right and top over bottom.
    const float step = magnification() * 4.0f;
    const float x = (_direction & kScrollLeft) ? step : ((_direction & kScrollRight) ? -step : 0.0f);
    const float y = (_direction & kScrollTop) ? step : ((_direction & kScrollBottom) ? -step : 0.0f);
    // Nothing moved, so the edge is reached and the timer ends itself.
    if (!scrollX(x, y) && _scrollTimer) {
        _scrollTimer->invalidate();
        _scrollTimer.reset();
    }
}

void CNMovieView::mouseDragged(double dx, double dy) {
    scrollX(static_cast<float>(dx), static_cast<float>(dy));
}

// Moves the view and not the visible area: a positive x shifts it right and uncovers its left
// part, a positive y shifts it down and uncovers its top. Returns false if nothing could move.
bool CNMovieView::scrollX(float x, float y) {
    const QRectF f = frame();
    const QRectF b = contentBounds();
    const float fLeft = static_cast<float>(f.x()), fRight = static_cast<float>(f.x() + f.width());
    const float fBottom = static_cast<float>(f.y()), fTop = static_cast<float>(f.y() + f.height());
    const float bLeft = static_cast<float>(b.x()), bRight = static_cast<float>(b.x() + b.width());
    const float bBottom = static_cast<float>(b.y()), bTop = static_cast<float>(b.y() + b.height());
    float dx = 0, dy = 0;
    if (x > 0 && bLeft > fLeft) {
        // Limited to the hidden part, so no gap opens at the edge. With the frame's left at -100,
        // the bounds' left at 0 and x = 150, dx is 100 and the frame ends at 0.
        dx = std::min(x, bLeft - fLeft);
    } else if (x < 0 && fRight > bRight) {
        dx = -std::min(-x, fRight - bRight);
    }
    if (y < 0 && bBottom > fBottom) {
        dy = std::min(-y, bBottom - fBottom);  // upwards
    } else if (y > 0 && fTop > bTop) {
        dy = -std::min(y, fTop - bTop);  // downwards
    }
    if (dx == 0 && dy == 0) return false;
    // Changes the position without touching the size mode or its preferences; the next
    // setMovieSize() that recalculates centres the view again.
    setFrame(f.translated(dx, dy));
    update();
    return true;
}
