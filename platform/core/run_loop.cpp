#include "platform/core/run_loop.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QTimer>

#include <algorithm>
#include <map>
#include <utility>
#include <vector>

namespace platform {
namespace {

struct SchedulerState {
    // Keyed by (fire date, sequence) so that equal dates keep their scheduling order.
    std::map<std::pair<double, unsigned long long>, std::shared_ptr<Timer>> queue;
    unsigned long long nextSequence = 1;
    bool manual = false;
    double manualNow = 0;
    bool firing = false;
    QTimer* wakeup = nullptr;
    QElapsedTimer clock;
    struct Perform {
        const void* target;
        std::weak_ptr<Timer> timer;
    };
    std::vector<Perform> performs;
};

SchedulerState& state() {
    static SchedulerState s;
    if (!s.clock.isValid()) s.clock.start();
    return s;
}

// Fires every timer due at or before `limit`, earliest first.
void fireDue(double limit) {
    SchedulerState& s = state();
    s.firing = true;
    while (!s.queue.empty()) {
        auto it = s.queue.begin();
        if (it->first.first > limit) break;
        std::shared_ptr<Timer> timer = it->second;
        s.queue.erase(it);
        if (s.manual) s.manualNow = std::max(s.manualNow, timer->fireDate());
        if (!timer->isValid()) continue;
        if (timer->repeats()) {
            // Re-date before the callback so the callback may re-date or invalidate it.
            timer->setFireDate(std::max(timer->fireDate() + timer->timeInterval(), now()));
        }
        timer->fire();
    }
    s.firing = false;
}

}  // namespace

double now() {
    SchedulerState& s = state();
    if (s.manual) return s.manualNow;
    return static_cast<double>(s.clock.nsecsElapsed()) / 1e9;
}

Timer::Timer(double interval, bool repeats, Callback callback)
    : _interval(std::max(0.0, interval)), _repeats(repeats), _callback(std::move(callback)) {
    // A repeating timer of interval 0 would spin the loop: it fires every 0.1 ms instead.
    if (_repeats && _interval <= 0) _interval = 0.0001;
}

Timer::~Timer() = default;

std::shared_ptr<Timer> Timer::scheduledTimer(double interval, bool repeats, Callback callback) {
    std::shared_ptr<Timer> timer(new Timer(interval, repeats, std::move(callback)));
    timer->_fireDate = now() + std::max(0.0, interval);
    RunLoop::schedule(timer);
    return timer;
}

void Timer::invalidate() {
    if (!_valid) return;
    _valid = false;
    RunLoop::unschedule(this);
    // Release what the callback captured; keep it alive while it may be running.
    Callback dead = std::move(_callback);
    _callback = nullptr;
}

void Timer::setFireDate(double date) {
    if (!_valid) return;
    std::shared_ptr<Timer> self = shared_from_this();  // keep alive while out of the queue
    RunLoop::unschedule(this);
    _fireDate = date;
    RunLoop::schedule(self);
}

void Timer::fire() {
    if (!_valid) return;
    Callback cb = _callback;  // copy: the callback may invalidate this timer
    if (!_repeats) invalidate();
    if (cb) cb(*this);
}

void RunLoop::performAfterDelay(const void* target, double delay, std::function<void()> fn) {
    auto timer = Timer::scheduledTimer(delay, false, [fn = std::move(fn)](Timer&) { fn(); });
    SchedulerState& s = state();
    // Forget requests that have fired or been cancelled.
    s.performs.erase(std::remove_if(s.performs.begin(), s.performs.end(),
                                    [](const SchedulerState::Perform& p) { return p.timer.expired(); }),
                     s.performs.end());
    s.performs.push_back({target, timer});
}

void RunLoop::cancelPreviousPerformRequests(const void* target) {
    SchedulerState& s = state();
    std::vector<std::shared_ptr<Timer>> cancelled;
    for (auto& p : s.performs) {
        if (p.target != target) continue;
        if (auto t = p.timer.lock()) cancelled.push_back(t);
    }
    for (auto& t : cancelled) t->invalidate();
}

void RunLoop::setManualClock(bool manual) {
    SchedulerState& s = state();
    if (s.manual == manual) return;
    s.manualNow = static_cast<double>(s.clock.nsecsElapsed()) / 1e9;
    s.manual = manual;
    rearm();
}

bool RunLoop::isManualClock() {
    return state().manual;
}

void RunLoop::advance(double seconds) {
    SchedulerState& s = state();
    if (!s.manual) return;
    const double target = s.manualNow + std::max(0.0, seconds);
    fireDue(target);
    s.manualNow = std::max(s.manualNow, target);
}

int RunLoop::pendingTimerCount() {
    int n = 0;
    for (auto& [key, timer] : state().queue) n += timer->isValid() ? 1 : 0;
    return n;
}

void RunLoop::schedule(const std::shared_ptr<Timer>& timer) {
    if (!timer) return;
    SchedulerState& s = state();
    timer->_sequence = s.nextSequence++;
    s.queue.emplace(std::make_pair(timer->_fireDate, timer->_sequence), timer);
    rearm();
}

void RunLoop::unschedule(Timer* timer) {
    SchedulerState& s = state();
    auto it = s.queue.find(std::make_pair(timer->_fireDate, timer->_sequence));
    if (it != s.queue.end() && it->second.get() == timer) s.queue.erase(it);
}

void RunLoop::rearm() {
    SchedulerState& s = state();
    if (s.manual) {
        if (s.wakeup) s.wakeup->stop();
        return;
    }
    if (!QCoreApplication::instance()) return;
    if (!s.wakeup) {
        s.wakeup = new QTimer(QCoreApplication::instance());
        s.wakeup->setSingleShot(true);
        s.wakeup->setTimerType(Qt::PreciseTimer);
        QObject::connect(s.wakeup, &QTimer::timeout, [] {
            fireDue(now());
            rearm();
        });
        QObject::connect(QCoreApplication::instance(), &QObject::destroyed, [] { state().wakeup = nullptr; });
    }
    if (s.queue.empty()) {
        s.wakeup->stop();
        return;
    }
    const double due = s.queue.begin()->first.first - now();
    const int ms = due <= 0 ? 0 : static_cast<int>(std::min(due * 1000.0 + 0.999, 2.0e9));
    s.wakeup->start(ms);
}

}  // namespace platform
