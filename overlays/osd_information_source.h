#pragma once
// CNOSDInformationSource: what the on-screen display shows, read when it refreshes: the
// current movie's time and duration, its place in the playlist, the subtitle stream, the
// looping mode and the volume. The application controller answers from the movie view, the
// playlist and the subtitles controller; an answer is 0 or empty where those are missing.
// Main thread only.

#include <QString>

#include <cstdint>

class CNOSDInformationSource {
  public:
    virtual ~CNOSDInformationSource() = default;
    virtual int32_t movieTimeInSeconds() = 0;
    virtual int32_t movieDurationInSeconds() = 0;
    // "Chapter 3/12: The Heist" for the chapter playing; empty when the movie has none.
    virtual QString chapterInfo() { return {}; }
    // "Name.ext (3/7)".
    virtual QString movieInfo() = 0;
    // "Subtitles: ..." as the subtitles controller says it.
    virtual QString subtitlesInfo() = 0;
    // "Loop: ...".
    virtual QString loopingInfo() = 0;
    // "Volume: ...".
    virtual QString volumeInfo() = 0;
};
