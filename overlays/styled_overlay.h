#pragma once
// CNStyledOverlay: the base of every window the player draws over the picture or shows full
// screen. It carries the key of a named overlay style and animates its own alpha between
// minAlpha (hidden) and maxAlpha (shown): show fades in over the style's fading-in interval,
// hide fades out over the fading-out interval, and autopop shows the overlay, keeps it up for
// the fading-delay interval and hides it again. A hidden overlay stays ordered on screen at
// minAlpha; hiding never orders a window out.
//
// The fade runs on one timer at a time (the repeating 0.05 s tick or the one-shot delay);
// starting any transition cancels what was pending. The alpha comes from the clock
// (CNFadeCalculator), so late ticks never slow a fade down. Main thread only.
//
// Subclasses declare Q_OBJECT: the class name in trace lines is the meta-object's.

#include "platform/core/notification_center.h"
#include "platform/window/window_layer.h"

#include <QString>

#include <memory>
#include <span>

namespace platform {
class Timer;
}

// The alpha of a running fade as a linear function of the clock: start + direction * (t - t0)
// / interval, not clamped. Made per fade and carried by the fade timer.
class CNFadeCalculator {
  public:
    static CNFadeCalculator fadeInCalculatorWithInterval(double interval, double startValue);
    static CNFadeCalculator fadeOutCalculatorWithInterval(double interval, double startValue);
    // Interval 1.0, start value 0.0, direction 0: a constant 0.
    CNFadeCalculator() : CNFadeCalculator(1.0, 0.0, 0) {}
    CNFadeCalculator(double interval, double startValue, int32_t direction);

    double valueNow() const;

  private:
    double _multiplier;
    double _addition;
};

template <typename Owner>
struct CNStyleAttribute;

class CNStyledOverlay : public platform::Window {
    Q_OBJECT
  public:
    enum FadingState : int32_t { kFadingIdle = 0, kFadingIn = 1, kFadingOut = 2, kFadingDelay = 3 };
    // Period of the fade tick, and the shortest interval that fades at all.
    static constexpr double kFadeTickInterval = 0.05;

    // initWithContentRect:style: — a borderless, non-opaque overlay after `style`, hidden.
    CNStyledOverlay(const QRectF& contentRect, const QString& style);
    // The window class's own initialiser: the style "CNDefaultOverlayStyle".
    explicit CNStyledOverlay(const QRectF& contentRect);
    ~CNStyledOverlay() override;

    QString style() const { return _style; }

    // Transitions.
    virtual void show();
    virtual void hide();
    void autopop();
    void delay();
    // Timer callbacks.
    void postDelay();
    void doFadeIn(const CNFadeCalculator& calculator);
    void doFadeOut(const CNFadeCalculator& calculator);
    // Completion of a fade; overrides of postFadeOut call this one.
    virtual void postFadeIn();
    virtual void postFadeOut();

    // The one pending timer: setting a new one invalidates the previous one.
    platform::Timer* fadeTimer() const { return _fadingTimer.get(); }
    void setFadeTimer(std::shared_ptr<platform::Timer> timer);

    // The setters only store: a running fade or delay keeps the value it started with.
    double fadingInInterval() const { return _fadingInInterval; }
    void setFadingInInterval(double interval) { _fadingInInterval = interval; }
    double fadingOutInterval() const { return _fadingOutInterval; }
    void setFadingOutInterval(double interval) { _fadingOutInterval = interval; }
    double fadingDelayInterval() const { return _fadingDelayInterval; }
    void setFadingDelayInterval(double interval) { _fadingDelayInterval = interval; }

    // The bounds drag each other along: minAlpha <= maxAlpha after every call. An overlay at
    // rest takes the new bound of its side at once (a shown one maxAlpha, a hidden one
    // minAlpha); a running fade ends at the bound as it is when the fade gets there.
    float maxAlpha() const { return _maxAlpha; }
    void setMaxAlpha(float alpha);
    float minAlpha() const { return _minAlpha; }
    void setMinAlpha(float alpha);

    // On screen, not fading out, and above minAlpha or fading in.
    bool isVisible() const override;

    int32_t fadingState() const { return _fadingState; }
    bool isAutopopping() const { return _autopop; }

    // A change of this overlay's style (object: the style key; user info: the changed
    // attribute keys). Answers true when every changed attribute was one handled here.
    virtual bool preferencesChanged(const platform::Notification& notification);
    // The style attributes this class follows and what a change of each does.
    static std::span<const CNStyleAttribute<CNStyledOverlay>> styleAttributeTable();
    virtual void movieViewSizeChanged(const platform::Notification& notification);
    virtual void currentMovieChanged(const platform::Notification& notification);
    virtual void currentSubtitlesChanged(const platform::Notification& notification);

  protected:
    // The class name for log lines.
    QString className() const;

  private:
    // Puts an overlay at rest on the bound of its side (see setMaxAlpha).
    void restAtBound();

    QString _style;
    std::shared_ptr<platform::Timer> _fadingTimer;
    int32_t _fadingState = kFadingIdle;
    double _fadingInInterval = 0;
    double _fadingOutInterval = 0;
    double _fadingDelayInterval = 0;
    bool _autopop = false;
    bool _shown = false;  // since the last show, until the next hide
    float _maxAlpha = 0;
    float _minAlpha = 0;
    platform::Observers _observers;
};
