#pragma once
// CNSubtitlesController: chooses and shows the current movie's subtitle stream.
// SKELETON: built with the text subtitles.

class CNSubtitlesController {
public:
    CNSubtitlesController();
    ~CNSubtitlesController();
};
