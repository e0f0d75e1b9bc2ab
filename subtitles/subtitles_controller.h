#pragma once
// CNSubtitlesController: chooses and shows the current movie's subtitle stream.
// SKELETON: built with the text subtitles.

#include <QString>

#include <cstdint>

class CNSubtitlesController {
  public:
    CNSubtitlesController();
    ~CNSubtitlesController();

    // Placeholders for the keys and the on-screen display: no stream is known yet.
    void cycleSubtitles(int32_t) {}
    QString currentInfoAsString() const;
};
