#pragma once
// CNSubtitleViewContext: what the subtitle views place and scale themselves by: the main movie
// view (null before there is one) and the stream the subtitles controller shows (null for
// none). The subtitles controller is the context of the views it makes. Main thread only.

#include <memory>

class CNMovieView;
class CNSubtitles;

class CNSubtitleViewContext {
  public:
    virtual ~CNSubtitleViewContext() = default;
    virtual CNMovieView* movieView() const = 0;
    virtual std::shared_ptr<CNSubtitles> current() const = 0;
};
