#pragma once
// CNSubtitleDrawing: what draws the subtitle streams the movie player draws itself (tracks
// inside the movie, ASS, SSA and WebVTT files). The subtitles controller is given one and asks
// it to draw the current such stream, to stop, and to delay what it draws. Main thread only.

#include <QString>

#include <cstdint>

class CNSubtitleDrawing {
  public:
    virtual ~CNSubtitleDrawing() = default;
    // Draws track `track` of the current movie (numbered from 1 among its subtitle tracks).
    virtual void drawSubtitleTrack(int32_t track) = 0;
    // Draws the subtitle file at `path`, its text in `characterSet` (an iconv name).
    virtual void drawSubtitleFile(const QString& path, const QString& characterSet) = 0;
    // Draws no subtitles.
    virtual void stopDrawingSubtitles() = 0;
    // Shows what it draws `seconds` later (negative: earlier), for the current movie.
    virtual void setDrawnSubtitleDelay(double seconds) = 0;
};
