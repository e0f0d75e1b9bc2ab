#include "app/state_autosave.h"

#include "settings/keys.h"
#include "settings/user_defaults.h"
#include "platform/core/run_loop.h"

CNStateAutosave::CNStateAutosave(std::function<void()> save, std::function<bool()> isPlaying)
    : _save(std::move(save)), _isPlaying(std::move(isPlaying)) {
    _observers.add(CNPlaylistMovieChangedNotification,
                   [this](const platform::Notification&) { currentMovieChanged(); });
    _observers.add(CNPreferencesChangedNotification,
                   [this](const platform::Notification& n) { preferencesChanged(n); });
    followSetting();
}

// The queued request and the timer callback both hold a bare `this`, so they have to be withdrawn
// before the members go.
CNStateAutosave::~CNStateAutosave() {
    _observers.removeAll();
    platform::RunLoop::cancelPreviousPerformRequests(this);
    if (_timer) _timer->invalidate();
}

bool CNStateAutosave::isWanted() {
    return CNUserDefaults::standardUserDefaults()->integerForKey(CNOnLaunchDefaultAction) == 1;
}

double CNStateAutosave::interval() {
    bool ok = false;
    const double seconds = qEnvironmentVariable("CINELLE_AUTOSAVE_INTERVAL").toDouble(&ok);
    return ok && seconds > 0 ? seconds : kInterval;
}

bool CNStateAutosave::isTimerRunning() const {
    return _timer && _timer->isValid();
}

void CNStateAutosave::followSetting() {
    if (isWanted()) {
        if (!isTimerRunning())
            _timer =
                platform::Timer::scheduledTimer(interval(), true, [this](platform::Timer&) { timerFired(); });
    } else {
        if (_timer) _timer->invalidate();
        _timer.reset();
        platform::RunLoop::cancelPreviousPerformRequests(this);
    }
}

void CNStateAutosave::currentMovieChanged() {
    if (_suspended || !isWanted()) return;
    // One save for the changes of one pass (a new list announces movie 0, then the chosen one).
    platform::RunLoop::cancelPreviousPerformRequests(this);
    // Suspension and the setting are tested again here because either may change between queuing
    // and running.
    platform::RunLoop::performAfterDelay(this, 0, [this] {
        if (!_suspended && isWanted() && _save) _save();
    });
}

// The timer keeps its rhythm while saving is suspended: such a tick passes without a save, and the
// next comes kInterval later.
void CNStateAutosave::timerFired() {
    if (_suspended || !isWanted()) return;
    if (_isPlaying && _isPlaying() && _save) _save();
}

std::span<const CNLiveSetting<CNStateAutosave>> CNStateAutosave::liveSettingTable() {
    static const CNLiveSetting<CNStateAutosave> table[] = {
        {&CNOnLaunchDefaultAction, [](CNStateAutosave& autosave) { autosave.followSetting(); }},
    };
    return table;
}

QStringList CNStateAutosave::liveSettings() {
    return CNLiveSettingKeys(liveSettingTable());
}

void CNStateAutosave::preferencesChanged(const platform::Notification& notification) {
    CNApplyLiveSetting(liveSettingTable(), *this, notification);
}
