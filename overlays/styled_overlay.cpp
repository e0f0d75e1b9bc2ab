#include "overlays/styled_overlay.h"

#include "overlays/style_attribute_table.h"
#include "platform/core/log.h"
#include "platform/core/run_loop.h"
#include "settings/keys.h"
#include "settings/overlay_style.h"

#include <QWidget>

namespace {

QString fixed(double value) {
    return QString::number(value, 'f', 6);
}

}  // namespace

// CNFadeCalculator

CNFadeCalculator CNFadeCalculator::fadeInCalculatorWithInterval(double interval, double startValue) {
    return CNFadeCalculator(interval, startValue, 1);
}

CNFadeCalculator CNFadeCalculator::fadeOutCalculatorWithInterval(double interval, double startValue) {
    return CNFadeCalculator(interval, startValue, -1);
}

// Folds the start time into the constant, so a reading costs one multiplication and one addition.
// With interval 0.5, start 0.2, direction 1 and t0 = 100, the multiplier is 2 and the addition
// -199.8; at 100.25 the value is 0.7. The interval is the time for a full 0 to 1 sweep, so a fade
// over a smaller range ends sooner. It must not be zero; show and hide finish without a calculator
// below one tick.
CNFadeCalculator::CNFadeCalculator(double interval, double startValue, int32_t direction) {
    const double t0 = platform::now();
    _multiplier = direction / interval;
    _addition = startValue - direction * t0 / interval;
}

double CNFadeCalculator::valueNow() const {
    return platform::now() * _multiplier + _addition;
}

// CNStyledOverlay

CNStyledOverlay::CNStyledOverlay(const QRectF& contentRect)
    : CNStyledOverlay(contentRect, CNDefaultOverlayStyle) {}

CNStyledOverlay::CNStyledOverlay(const QRectF& contentRect, const QString& style)
    : platform::Window(contentRect), _style(style) {
    setOpaque(false);
    // Without a stored record the intervals and alpha bounds stay at their zero initial values.
    auto defaults = CNOverlayStyleDefaults::overlayStyleDefaultsWithKey(_style);
    setBackgroundColor(defaults ? defaults->backgroundColor() : QColor());
    if (defaults) {
        _fadingInInterval = defaults->fadingInInterval();
        _fadingOutInterval = defaults->fadingOutInterval();
        _fadingDelayInterval = defaults->fadingDelayInterval();
        _maxAlpha = defaults->maxAlpha();
        _minAlpha = defaults->minAlpha();
    }
    _autopop = false;
    setAlphaValue(_minAlpha);
    _observers.add(CNPreferencesChangedNotification,
                   [this](const platform::Notification& n) { preferencesChanged(n); });
    _observers.add(CNMovieViewSizeChangedNotification,
                   [this](const platform::Notification& n) { movieViewSizeChanged(n); });
    _observers.add(CNPlaylistMovieChangedNotification,
                   [this](const platform::Notification& n) { currentMovieChanged(n); });
}

CNStyledOverlay::~CNStyledOverlay() {
    // The observers and the timer callback capture this, so both are cancelled before the members
    // go away.
    _observers.removeAll();
    setFadeTimer(nullptr);
}

QString CNStyledOverlay::className() const {
    return QString::fromLatin1(metaObject()->className());
}

void CNStyledOverlay::setFadeTimer(std::shared_ptr<platform::Timer> timer) {
    // Our timers fire under modal panels as well, so fades and delays go on behind an alert.
    std::shared_ptr<platform::Timer> previous = std::move(_fadingTimer);
    _fadingTimer = std::move(timer);
    // Setting the timer that is already held must not invalidate it.
    if (previous && previous != _fadingTimer) previous->invalidate();
}

void CNStyledOverlay::show() {
    if (platform::Window* parent = parentWindow(); parent && !parent->isVisible()) return;
    if (_fadingState == kFadingIn) return;
    _fadingState = kFadingIn;
    _shown = true;
    if (_fadingInInterval < kFadeTickInterval || alphaValue() >= _maxAlpha) {
        setAlphaValue(_maxAlpha);
        postFadeIn();
        return;
    }
    CN_TRACE(QStringLiteral("%1: Start Fading IN, interval: %2").arg(className(), fixed(_fadingInInterval)));
    const CNFadeCalculator calculator =
        CNFadeCalculator::fadeInCalculatorWithInterval(_fadingInInterval, static_cast<double>(alphaValue()));
    setFadeTimer(platform::Timer::scheduledTimer(
        kFadeTickInterval, true, [this, calculator](platform::Timer&) { doFadeIn(calculator); }));
}

void CNStyledOverlay::hide() {
    if (_fadingState == kFadingOut) return;
    _fadingState = kFadingOut;
    _shown = false;
    if (_fadingOutInterval < kFadeTickInterval || _minAlpha >= alphaValue()) {
        setAlphaValue(_minAlpha);
        postFadeOut();
        return;
    }
    CN_TRACE(
        QStringLiteral("%1: Start Fading OUT, interval: %2").arg(className(), fixed(_fadingOutInterval)));
    const CNFadeCalculator calculator = CNFadeCalculator::fadeOutCalculatorWithInterval(
        _fadingOutInterval, static_cast<double>(alphaValue()));
    setFadeTimer(platform::Timer::scheduledTimer(
        kFadeTickInterval, true, [this, calculator](platform::Timer&) { doFadeOut(calculator); }));
}

void CNStyledOverlay::doFadeIn(const CNFadeCalculator& calculator) {
    if (alphaValue() < _maxAlpha) setAlphaValue(static_cast<float>(calculator.valueNow()));
    // Tested again after the step, so the tick that reaches the bound also ends the fade. The
    // computed value may overshoot; postFadeIn pins it to the maximum.
    if (alphaValue() >= _maxAlpha) postFadeIn();
}

void CNStyledOverlay::doFadeOut(const CNFadeCalculator& calculator) {
    if (alphaValue() > _minAlpha) setAlphaValue(static_cast<float>(calculator.valueNow()));
    if (_minAlpha >= alphaValue()) postFadeOut();
}

void CNStyledOverlay::postFadeIn() {
    setAlphaValue(_maxAlpha);
    setFadeTimer(nullptr);
    // Idle has to be set before delay, which starts a new timer only when the state is not already
    // the delay.
    _fadingState = kFadingIdle;
    if (_autopop) delay();
}

void CNStyledOverlay::postFadeOut() {
    setAlphaValue(_minAlpha);
    setFadeTimer(nullptr);
    _fadingState = kFadingIdle;
    // Auto-pop lasts for one appearance; a later plain show stays up.
    _autopop = false;
}

void CNStyledOverlay::autopop() {
    // Set before show, which may complete immediately and have postFadeIn read the flag.
    _autopop = true;
    switch (_fadingState) {
        case kFadingIdle:
        case kFadingOut:
            show();
            break;
        case kFadingDelay:
            delay();
            break;
        default:
            break;  // fading in: postFadeIn starts the delay
    }
}

// Starts the delay, or restarts it if one is running. With a 3 s delay, a second autopop after 2 s
// moves the hide to 5 s after the first start.
void CNStyledOverlay::delay() {
    if (_fadingState != kFadingDelay) {
        _fadingState = kFadingDelay;
        CN_TRACE(QStringLiteral("%1: Start Fading DELAY, interval: %2")
                     .arg(className(), fixed(_fadingDelayInterval)));
        setFadeTimer(platform::Timer::scheduledTimer(_fadingDelayInterval, false,
                                                     [this](platform::Timer&) { postDelay(); }));
        return;
    }
    if (_fadingTimer && _fadingTimer->isValid()) {
        _fadingTimer->setFireDate(platform::now() + _fadingDelayInterval);
    } else {
        setFadeTimer(platform::Timer::scheduledTimer(_fadingDelayInterval, false,
                                                     [this](platform::Timer&) { postDelay(); }));
    }
}

void CNStyledOverlay::postDelay() {
    if (_autopop) hide();
}

// Visibility follows the direction of the fade as well as the alpha: with bounds 0 and 1, an
// on-screen overlay counts as visible at alpha 0 while fading in, but not at 0.8 while fading out.
bool CNStyledOverlay::isVisible() const {
    return isOnScreen() && _fadingState != kFadingOut &&
           (alphaValue() > _minAlpha || _fadingState == kFadingIn);
}

void CNStyledOverlay::setMaxAlpha(float alpha) {
    if (alpha == _maxAlpha) return;
    _maxAlpha = alpha;
    if (_minAlpha > alpha) _minAlpha = alpha;
    restAtBound();
}

void CNStyledOverlay::setMinAlpha(float alpha) {
    if (alpha == _minAlpha) return;
    _minAlpha = alpha;
    if (alpha > _maxAlpha) _maxAlpha = alpha;
    restAtBound();
}

void CNStyledOverlay::restAtBound() {
    // A running fade ends at the bound as it is when it gets there.
    if (_fadingState == kFadingIn || _fadingState == kFadingOut) return;
    // A hidden overlay is restyled where it is: a new upper bound never brings it back.
    setAlphaValue(_shown ? _maxAlpha : _minAlpha);
}

std::span<const CNStyleAttribute<CNStyledOverlay>> CNStyledOverlay::styleAttributeTable() {
    using O = CNStyledOverlay;
    using S = CNOverlayStyleDefaults;
    // Each row falls back to zero or an invalid colour when the style has no record. The lambdas
    // capture nothing, so they convert to the table's function pointers, and being inside a member
    // function they may write private fields.
    static const CNStyleAttribute<O> table[] = {
        {&CNStyleBackgroundColor,
         [](O& o, const S* s) {
             o.setBackgroundColor(s ? s->backgroundColor() : QColor());
             if (o.contentView()) o.contentView()->update();
         }},
        {&CNStyleFadingInInterval,
         [](O& o, const S* s) { o._fadingInInterval = s ? s->fadingInInterval() : 0; }},
        {&CNStyleFadingOutInterval,
         [](O& o, const S* s) { o._fadingOutInterval = s ? s->fadingOutInterval() : 0; }},
        {&CNStyleFadingDelayInterval,
         [](O& o, const S* s) { o._fadingDelayInterval = s ? s->fadingDelayInterval() : 0; }},
        {&CNStyleMinAlpha, [](O& o, const S* s) { o.setMinAlpha(s ? s->minAlpha() : 0); }},
        {&CNStyleMaxAlpha, [](O& o, const S* s) { o.setMaxAlpha(s ? s->maxAlpha() : 0); }},
    };
    return table;
}

bool CNStyledOverlay::preferencesChanged(const platform::Notification& notification) {
    // Announcements for other styles are answered with false and change nothing.
    if (!notification.isObject(_style)) return false;
    const auto defaults = CNOverlayStyleDefaults::overlayStyleDefaultsWithKey(_style);
    return CNApplyStyleAttributes(styleAttributeTable(), *this, defaults.get(), notification.userInfo);
}

// Empty defaults for subclasses to override. The constructor's observers call the first two
// through virtual dispatch, so an override needs no subscription of its own.
void CNStyledOverlay::movieViewSizeChanged(const platform::Notification&) {}
void CNStyledOverlay::currentMovieChanged(const platform::Notification&) {}
void CNStyledOverlay::currentSubtitlesChanged(const platform::Notification&) {}
