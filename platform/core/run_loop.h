#pragma once
// Timers and delayed performs on the main thread's event loop.
//
// One scheduler holds every pending timer ordered by fire date. Normally a single Qt timer
// wakes it for the earliest one, so timers keep firing while a modal dialog runs its own event
// loop. Tests may switch to a manual clock instead and move time with `RunLoop::advance`; then
// nothing fires until they do. Timers are created, re-dated, fired and invalidated on the main
// thread only.

#include <QObject>

#include <functional>
#include <memory>

class QTimer;

namespace platform {

// Seconds since an arbitrary start on a monotonic clock (the manual clock in manual mode).
double now();

class Timer : public std::enable_shared_from_this<Timer> {
  public:
    using Callback = std::function<void(Timer&)>;

    // Schedules a timer firing `interval` seconds from now (0 = the next pass of the loop),
    // once or every `interval` seconds. The scheduler keeps the timer alive while it is valid;
    // callers may keep the returned pointer to re-date or invalidate it.
    static std::shared_ptr<Timer> scheduledTimer(double interval, bool repeats, Callback callback);

    ~Timer();
    Timer(const Timer&) = delete;
    Timer& operator=(const Timer&) = delete;

    bool isValid() const { return _valid; }
    // Stops the timer for good; its callback is released.
    void invalidate();
    // Moves the next firing to `date` (a value of `now()`); a repeating timer goes on from there.
    void setFireDate(double date);
    double fireDate() const { return _fireDate; }
    double timeInterval() const { return _interval; }
    bool repeats() const { return _repeats; }
    // Runs the callback now; a one-shot timer is invalidated first.
    void fire();

  private:
    Timer(double interval, bool repeats, Callback callback);
    friend class RunLoop;

    double _interval;
    bool _repeats;
    bool _valid = true;
    double _fireDate = 0;
    unsigned long long _sequence = 0;
    Callback _callback;
};

class RunLoop {
  public:
    // Runs `fn` on a later pass of the loop, after `delay` seconds (0 = the next pass).
    // `target` identifies the request for `cancelPreviousPerformRequests`; it may be null.
    static void performAfterDelay(const void* target, double delay, std::function<void()> fn);
    // Cancels every pending delayed perform made for `target`.
    static void cancelPreviousPerformRequests(const void* target);

    // Manual clock for tests: time stands still until `advance` moves it; timers due meanwhile
    // fire in fire-date order with the clock set to each one's date.
    static void setManualClock(bool manual);
    static bool isManualClock();
    static void advance(double seconds);
    // Fires, in the manual mode, what is due now (delayed performs with delay 0 among them).
    static void runPending() { advance(0); }

    // Number of valid scheduled timers (diagnostics and tests).
    static int pendingTimerCount();

  private:
    friend class Timer;
    static void schedule(const std::shared_ptr<Timer>& timer);
    static void unschedule(Timer* timer);
    static void rearm();
};

}  // namespace platform
