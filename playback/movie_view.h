#pragma once
// CNMovieView: the view that shows the playlist's current movie inside the full-screen window.
//
// Geometry: the size mode (_size: half, normal, double, three ways of fitting the window, a
// free scale changed in steps) decides the view's size; the view is centred in the window and,
// when larger, its hidden parts are scrolled into sight by dragging the picture or by resting
// the mouse at the window's edges (autoscroll). Every completed size change is announced with
// "CNMovieViewSizeChangedNotification".
//
// Behaviour: it takes the playlist's new movie keeping the volume and the controller bar
// setting, plays and stops, saves and restores the playing state around a loss of focus,
// announces volume changes, jumps in time, offers keys to the movie controller before its own
// handling, and hands drops of files and URLs to the application controller.
//
// The movie is not owned (the playlist owns it). Main thread only.

#include "platform/core/notification_center.h"
#include "platform/movie/movie_view_base.h"
#include "settings/live_settings.h"

#include <QRectF>
#include <QSizeF>
#include <QString>

#include <cstdint>
#include <memory>
#include <span>

class CNMovie;
class CNMovieChapters;
class CNPlayerTracks;
class CNPlaybackDelegate;

namespace platform {
class MovieScreenshots;
class Timer;
}

class CNMovieView : public platform::MovieViewBase {
    Q_OBJECT
  public:
    // Size modes (_size, "CNDefaultMovieSize", the size menu and keys).
    enum SizeMode : int32_t {
        kSizeSmaller = -3,
        kSizeBigger = -2,
        kSizeNone = -1,
        kSizeHalf = 0,
        kSizeNormal = 1,
        kSizeDouble = 2,
        kSizeFull = 3,
        kSizeFitWidth = 4,
        kSizeFitHeight = 5,
        kSizeCustom = 6,
    };
    // Scroll direction bits.
    enum ScrollDirection : int32_t { kScrollLeft = 1, kScrollRight = 2, kScrollTop = 16, kScrollBottom = 32 };
    static constexpr float kSizeStep = 0.1f;
    static constexpr double kAutoscrollInterval = 0.05;

    // initWithFrame: — the frame is not used: the view starts empty and is sized for its movie.
    // `presentation`: how the picture is shown (tests choose mpv's outputs and the renderer).
    explicit CNMovieView(const QRectF& frame = QRectF(), QWidget* parent = nullptr,
                         const platform::MovieViewBase::Presentation& presentation = {});
    ~CNMovieView() override;
    void awakeFromNib();

    // Where keys, drops and movie changes are handed on (not owned; null: none).
    CNPlaybackDelegate* delegate() const { return _delegate; }
    void setDelegate(CNPlaybackDelegate* delegate) { _delegate = delegate; }

    CNMovie* movie() const { return _movie; }
    void setMovie(CNMovie* movie);
    // The audio track, the subtitles the player draws itself and the decoding of the movie.
    CNPlayerTracks* playerTracks() const { return _playerTracks.get(); }
    // The chapters of the movie.
    CNMovieChapters* chapters() const { return _chapters.get(); }
    // Saves the frame shown as a picture file.
    platform::MovieScreenshots* screenshots() const { return _screenshots.get(); }

    void start() override;
    void stop() override;
    void saveMovieState();
    void restoreMovieState();

    // Geometry.
    int32_t movieSize() const { return _size; }
    void setMovieSize(int32_t mode, bool forceRecalc);
    QSizeF sizeForFitScreen(int32_t mode) const;
    QSizeF sizeForMagnification(float factor) const override;
    float magnification() const;
    // Whether Bigger reached the largest scale: the picture's larger side at 8 times the screen's
    // larger side or at 16384 pixels (the renderers' texture limit), whichever is smaller.
    bool isAtLargestSize() const { return _atLargestSize; }
    static constexpr double kLargestSide = 16384.0;
    static constexpr double kLargestScreenMultiple = 8.0;
    float aspectRatio() const;
    unsigned getControllerHeight() const { return kControllerBarHeight; }
    void toggleController();

    // Sets the volume and announces it ("CNMovieVolumeChangedNotification").
    void setVolume(float volume);
    QString volumeInfoAsString() const;
    QString mutedInfoAsString() const;

    int32_t time() const;
    void setTime(int32_t time);
    // Moves by direction x seconds, kept within the movie.
    void jump(int32_t direction, double seconds);

    void currentMovieChanged(const platform::Notification& notification);
    // Follows the settings of liveSettings() as they change.
    void preferencesChanged(const platform::Notification& notification);
    static QStringList liveSettings();

    void keyDown(QKeyEvent* event) override;
    void keyUp(QKeyEvent* event) override;

    int draggingEntered(const platform::DraggingInfo& info) override;
    int draggingUpdated(const platform::DraggingInfo& info) override;
    bool performDragOperation(const platform::DraggingInfo& info) override;
    void concludeDragOperation(const platform::DraggingInfo& info) override;

    // Scrolling.
    void startAutoscroll(int32_t direction);
    void stopAutoscroll(int32_t direction);
    void autoscroll();
    void mouseDragged(double dx, double dy) override;
    // Moves the frame by x (rightwards) and y (downwards), never further than brings an edge
    // flush with the window's; false when nothing could move.
    bool scrollX(float x, float y);
    int32_t scrollDirection() const { return _direction; }
    bool isAutoscrolling() const;

  private:
    static std::span<const CNLiveSetting<CNMovieView>> liveSettingTable();
    struct State {
        bool isPlaying = false;
        float rate = 1.0f;
    };
    QString className() const;
    QRectF contentBounds() const;
    void traceController(bool visibleNow) const;

    State _state;
    int32_t _size = 0;
    std::shared_ptr<platform::Timer> _scrollTimer;
    int32_t _direction = 0;
    CNMovie* _movie = nullptr;
    std::unique_ptr<CNPlayerTracks> _playerTracks;
    std::unique_ptr<CNMovieChapters> _chapters;
    std::unique_ptr<platform::MovieScreenshots> _screenshots;
    CNPlaybackDelegate* _delegate = nullptr;
    bool _atLargestSize = false;
    platform::Observers _observers;
};
