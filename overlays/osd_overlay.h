#pragma once
// CNOSDOverlay: the on-screen display. It shows one piece of information (time, movie, subtitle
// stream, looping mode or volume) and stays up until the user cycles it off, keeping its text
// current from the notifications of the parts whose state it shows. One shared instance, a child
// of the main window, made on first use. Main thread only.

#include "overlays/text_overlay.h"

class CNOSDInformationSource;

#include <QString>

#include <cstdint>

// "h:mm:ss" of a count of seconds (hours not limited in digits; "%d:%02d:%02d" with division
// truncating towards zero).
QString stringWithTimeIntervalInSeconds(int32_t seconds);

class CNOSDOverlay : public CNTextOverlay {
    Q_OBJECT
  public:
    enum DisplayType : int32_t {
        kDisplayNone = 0,
        kDisplayTime = 1,
        kDisplayMovie = 2,
        kDisplaySubtitles = 3,
        kDisplayLooping = 4,
        kDisplayVolume = 5,
    };

    // The shared instance: a process-wide service any layer may reach (docs/architecture.md).
    static CNOSDOverlay* sharedOSDOverlay();
    // What every display shows its texts from (not owned; set by the application controller,
    // null: nothing to show but the texts' frames).
    static void setInformationSource(CNOSDInformationSource* source);
    static CNOSDInformationSource* informationSource();

    // initWithParent:style: with the style "CNOSDOverlayStyle"; type 0, hidden.
    explicit CNOSDOverlay(platform::Window* parent);
    ~CNOSDOverlay() override;

    int32_t displayType() const { return _type; }
    // Sets the type and shows it; the current type does nothing.
    void setDisplayType(int32_t type);
    // Steps the type by `step`: +1 and -1 cycle 0, 1, ... 5, 0. A type outside 0..5 shows nothing.
    void cycleDisplays(int32_t step);
    // Shows the current type: hides for 0, sets the text and shows for 1 to 5.
    void updateDisplay();

    // Each refreshes the display only when the current type shows what changed.
    void currentMovieChanged(const platform::Notification& notification) override;
    void movieInterestingTime(const platform::Notification& notification);
    void currentSubtitlesChanged(const platform::Notification& notification) override;
    void movieVolumeChanged(const platform::Notification& notification);
    void playlistLoopingChanged(const platform::Notification& notification);

  private:
    QString textForType() const;

    int32_t _type = kDisplayNone;
    platform::Observers _observers;
};
