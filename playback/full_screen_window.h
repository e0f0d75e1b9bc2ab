#pragma once
// CNFullScreenWindow: the player's one main window, a borderless parent overlay covering a
// whole screen (style "CNFullscreenOverlayStyle"). It holds the movie view and carries the child
// overlays; it chooses its screen ("CNMainWindowScreen") and level ("CNMainWindowLayer") from
// the settings, scrolls an enlarged movie while the mouse rests in one of eight zones along its
// edges, quits the player on Escape, restarts the cursor-hiding delay on every mouse move, and
// lets the application terminate once its closing fade-out has ended. Main thread only.

#include "settings/live_settings.h"
#include "overlays/parent_overlay.h"
#include "platform/movie/movie_view_base.h"

#include <cstdint>
#include <span>

class CNMovieView;
class CNPlaybackDelegate;
class QScreen;

class CNFullScreenWindow : public CNParentOverlay {
    Q_OBJECT
  public:
    // Edge zones are this deep; the corner zones are square.
    static constexpr double kZoneSize = 100.0;

    // initWithContentRect:style: — the screen comes from the settings, among `screens` (kept:
    // they must outlive the window), the style is fixed. `presentation`: how the movie view
    // shows its picture.
    explicit CNFullScreenWindow(const platform::MovieViewBase::Presentation& presentation = {},
                                const platform::ScreenList& screens = platform::ScreenList::system());
    ~CNFullScreenWindow() override;

    CNMovieView* movieView() const { return _movieView; }
    // Where Escape, pointer activity and drops are handed on, for the window and its movie view
    // (not owned; null: none).
    CNPlaybackDelegate* delegate() const { return _delegate; }
    void setDelegate(CNPlaybackDelegate* delegate);

    // The scroll direction of the zone with `tag`, 0 when no zone has it.
    int32_t _directionWithTag(int32_t tag) const;

    void keyDown(QKeyEvent* event) override;
    void mouseMoved(QMouseEvent* event) override;
    void mouseUp(QMouseEvent* event) override;
    void rightMouseUp(QMouseEvent* event) override;
    void otherMouseUp(QMouseEvent* event) override;

    void removeTrackingRects();
    void addTrackingRects();
    void mouseEntered(const platform::TrackingEvent& event) override;
    void mouseExited(const platform::TrackingEvent& event) override;

    // Fades in, ordering the window on screen first when it is not.
    void show() override;
    void postFadeIn() override;
    void postFadeOut() override;
    void setTerminating(bool terminating) { _terminating = terminating; }
    bool isTerminating() const { return _terminating; }
    // Shows the window on `screen`, covering exactly its frame; none does nothing.
    void adoptScreen(const platform::Screen* screen);
    void adoptScreen(QScreen* screen);

    // Follows the settings of liveSettings() as they change, then those of the overlay.
    bool preferencesChanged(const platform::Notification& notification) override;
    static QStringList liveSettings();

    // Drops on the window around the movie (letterbox bars) are handled like drops on it.
    int draggingEntered(const platform::DraggingInfo& info) override;
    bool performDragOperation(const platform::DraggingInfo& info) override;
    // The window manager's close button quits the player in order.
    bool windowShouldClose() override;

    // The screens the window may be shown on.
    const platform::ScreenList& screens() const { return _screens; }
    // The frame of the screen of `screens` that "CNMainWindowScreen" names, or of the main one.
    static QRectF chosenScreenFrame(const platform::ScreenList& screens);

  private:
    static std::span<const CNLiveSetting<CNFullScreenWindow>> liveSettingTable();
    int32_t _trLeftBottom = 0;
    int32_t _trLeft = 0;
    int32_t _trLeftTop = 0;
    int32_t _trTop = 0;
    int32_t _trRightTop = 0;
    int32_t _trRight = 0;
    int32_t _trRightBottom = 0;
    int32_t _trBottom = 0;
    bool _terminating = false;
    CNMovieView* _movieView = nullptr;
    const platform::ScreenList& _screens;
    CNPlaybackDelegate* _delegate = nullptr;
};
