#pragma once
// CNStateAutosave: keeps the saved playback state close to where the user is, so that a crash
// or a power loss does not lose it (the state is otherwise written only at quit). While the
// setting "CNOnLaunchDefaultAction" is 1 it saves on the pass of the run loop after each change
// of the current movie ("CNPlaylistMovieChangedNotification", once every observer has taken the
// new movie), and every interval() seconds while a movie plays (a repeating run-loop timer).
//
// The owner (the application controller) gives the save and the playing question; it suspends
// the saving while it restores a saved state, whose intermediate steps must not overwrite it.
// Main thread only.

#include "settings/live_settings.h"
#include "platform/core/notification_center.h"

#include <QStringList>

#include <functional>
#include <memory>
#include <span>

namespace platform {
class Timer;
}

class CNStateAutosave {
  public:
    static constexpr double kInterval = 60.0;
    // kInterval, or the seconds the environment's CINELLE_AUTOSAVE_INTERVAL names (a positive
    // number): tests of the periodic save shorten it rather than wait a real minute.
    static double interval();

    CNStateAutosave(std::function<void()> save, std::function<bool()> isPlaying);
    ~CNStateAutosave();
    CNStateAutosave(const CNStateAutosave&) = delete;
    CNStateAutosave& operator=(const CNStateAutosave&) = delete;

    void setSuspended(bool suspended) { _suspended = suspended; }
    bool isSuspended() const { return _suspended; }
    // Whether the periodic save is scheduled (the setting asks for saved states).
    bool isTimerRunning() const;

    // Follows the settings of liveSettings() as they change.
    void preferencesChanged(const platform::Notification& notification);
    static QStringList liveSettings();

  private:
    static std::span<const CNLiveSetting<CNStateAutosave>> liveSettingTable();
    static bool isWanted();
    // Starts or stops the timer as the setting says.
    void followSetting();
    void currentMovieChanged();
    void timerFired();

    std::function<void()> _save;
    std::function<bool()> _isPlaying;
    bool _suspended = false;
    std::shared_ptr<platform::Timer> _timer;
    platform::Observers _observers;
};
