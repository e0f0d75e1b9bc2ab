#pragma once
// CNOSDOverlay: the on-screen display.
// SKELETON: only the display type is kept so far.

class CNOSDOverlay {
  public:
    static CNOSDOverlay* sharedOSD();
    int displayType() const { return _displayType; }
    void setDisplayType(int type) { _displayType = type; }

  private:
    int _displayType = 0;
};
