#pragma once
// CNEmptyPlayerHint: the line in the middle of the main window while the player has no movie
// (every file refused, the Open panel cancelled, nothing given at launch), telling how to get
// one; a text overlay in the feedback style that stays until a movie comes. Main thread only.

#include "platform/core/notification_center.h"

#include <memory>

class CNMainInterface;
class CNTextOverlay;

class CNEmptyPlayerHint {
  public:
    // `main` (not owned) outlives the hint.
    explicit CNEmptyPlayerHint(const CNMainInterface* main);
    ~CNEmptyPlayerHint();
    CNEmptyPlayerHint(const CNEmptyPlayerHint&) = delete;
    CNEmptyPlayerHint& operator=(const CNEmptyPlayerHint&) = delete;

    // Shows the hint when the movie view has no movie, hides it when it has one.
    void update();
    bool isShown() const;
    CNTextOverlay* overlay() const { return _overlay.get(); }

  private:
    const CNMainInterface* _main;
    std::unique_ptr<CNTextOverlay> _overlay;
    bool _shown = false;
    platform::Observers _observers;
};
