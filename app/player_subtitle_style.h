#pragma once
// The look the movie player gives the text subtitles it draws itself (a movie's own SubRip,
// WebVTT or timed-text track, which carries no look of its own): the subtitle view's, from the
// Subtitles style, so that a movie's own track reads as a SubRip file beside the movie does.
//
// The player's lengths are pixels of a picture 720 high, which it scales to the picture on
// screen; the subtitle view's are screen pixels, kept from the picture at Fit Screen upwards
// and shrunk with the picture below it. A pure function of its arguments.

#include "platform/movie/movie_player_tracks.h"

class CNOverlayStyleDefaults;

// `pictureHeight`: the picture's height on screen now; `fitHeight`: its height at Fit Screen;
// `smallestSize`: the text size the view never goes below ("CNOverlayTextFontSizeMin").
platform::PlayerSubtitleStyle CNPlayerSubtitleStyleFor(const CNOverlayStyleDefaults& style,
                                                       double pictureHeight, double fitHeight,
                                                       double smallestSize);
