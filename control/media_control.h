#pragma once
// CNMediaControl: the desktop's media control (the media keys, desktop widgets, playerctl)
// driving the player. It answers the media control service's commands with the same actions
// as the keyboard, feedback texts included, and gives the service the player's state: playing
// or paused, the looping mode, the shuffle arrangement, the volume, the position and the
// current movie. It keeps the service up to date from the player's notifications, and twice a
// second for what no notification announces (playing and pausing). OpenUri takes exactly the
// advertised schemes, a file URI as the path it names; shuffle turned off brings back the
// arrangement that was in force when it was turned on.
//
// Made by the application controller with its collaborators, none of them owned; they outlive
// it. Main thread only.

#include "platform/core/notification_center.h"
#include "platform/system/mpris.h"

#include <functional>
#include <memory>

class CNMovieController;
class CNMovieView;
class CNPlaylistController;

namespace platform {
class Timer;
}

class CNMediaControl : public platform::MprisDelegate {
  public:
    // How often the service is brought up to date without a notification.
    static constexpr double kUpdateInterval = 0.5;
    // Opens URL strings as a new batch (the application's opening path).
    using URLOpener = std::function<void(const QString& url)>;

    CNMediaControl(CNMovieController* controller, CNMovieView* movieView, CNPlaylistController* playlist,
                   URLOpener openURL);
    ~CNMediaControl() override;
    CNMediaControl(const CNMediaControl&) = delete;
    CNMediaControl& operator=(const CNMediaControl&) = delete;

    // Puts the service on the session bus; false (and nothing else) without one.
    bool start();
    platform::MprisService& service() { return *_service; }

    // MprisDelegate.
    platform::MprisState mprisState() const override;
    void mprisPlayPause() override;
    void mprisPlay() override;
    void mprisPause() override;
    void mprisStop() override;
    void mprisNext() override;
    void mprisPrevious() override;
    void mprisSeek(int64_t offsetUs) override;
    void mprisSetPosition(int64_t positionUs) override;
    void mprisSetVolume(double volume) override;
    void mprisSetLoopStatus(const QString& loopStatus) override;
    void mprisSetShuffle(bool shuffle) override;
    void mprisOpenUri(const QString& uri) override;
    void mprisQuit() override;

  private:
    bool isPlayingNormally() const;

    CNMovieController* _controller;
    CNMovieView* _movieView;
    CNPlaylistController* _playlist;
    URLOpener _openURL;
    std::unique_ptr<platform::MprisService> _service;
    // The current movie's track serial (see MprisState).
    int _trackSerial = 0;
    // The arrangement shuffling replaced.
    long long _arrangementBeforeShuffle = 0;
    std::shared_ptr<platform::Timer> _updateTimer;
    platform::Observers _observers;
};
