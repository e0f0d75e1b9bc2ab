#pragma once
// CNOSDOverlay: the on-screen display.
// SKELETON: only the display type is kept so far.

#include <QString>

class CNOSDOverlay {
  public:
    static CNOSDOverlay* sharedOSD();
    int displayType() const { return _displayType; }
    void setDisplayType(int type) { _displayType = type; }

  private:
    int _displayType = 0;
};

// CNFeedbackOverlay: the feedback overlay.
// SKELETON: messages are not shown yet.
class CNFeedbackOverlay {
  public:
    static CNFeedbackOverlay* sharedFeedbackOverlay();
    void postFeedback(const QString&) {}
};
