// Kept apart from the stream base so that programs using the streams without movies (the
// command-line tool) do not link the movie model.

#include "playback/movie.h"
#include "subtitles/subtitles.h"

CNSubtitlesOwner::CNSubtitlesOwner(CNMovie* movie) {
    if (!movie) return;
    timeScale = movie->timeScale();
    frameRate = movie->frameRate();
}
