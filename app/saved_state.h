#pragma once
// CNSavedPlaybackState: where the user was, kept between runs under the setting "CNSavedState" (one
// dictionary, replaced as a whole by every save): the playlist's URLs in list order, the
// current movie, its position in that movie's time units, whether it was playing, the looping
// mode and the chosen subtitle stream (file path and index within the file).
//
// `save` reads the playlist, the movie view and the subtitles controller; `restore` loads the
// saved list again (files that vanished are dropped without alerts), in its saved order, and
// makes the saved movie, stream, time and playing state current. The application controller
// decides when they run. Main thread only.

#include <QString>
#include <QStringList>
#include <QVariantMap>

#include <cstdint>

class CNMovieView;
class CNPlaylistController;
class CNSubtitlesController;

namespace platform {
class UserDefaults;
}

class CNSavedPlaybackState {
  public:
    // The parts the state is read from and given back to (not owned; any may be null).
    struct Parts {
        CNPlaylistController* playlist = nullptr;
        CNMovieView* view = nullptr;
        CNSubtitlesController* subtitles = nullptr;
    };

    QStringList playlist;         // "CNSavedPlaylist": absolute URL strings
    uint32_t index = 0;           // "CNSavedIndex"
    bool isPlaying = false;       // "CNSavedIsPlaying"
    int32_t time = 0;             // "CNSavedTime": movie units of the current movie
    int32_t looping = 0;          // "CNSavedLooping"
    QString subtitlesPath;        // "CNSavedSubtitles": empty when no stream was current
    uint32_t subtitlesIndex = 0;  // "CNSavedSubtitlesIndex": present exactly with the path
    // The movie's own tracks (embedded subtitle streams, the audio track) join the record here:
    // a field above, its entry in dictionary() and fromDictionary(), its reading in capture()
    // and its step in restore() after the movie has been made current.

    // What `parts` show now. A playlist that finished (its end made the player quit) gives
    // movie 0 from the start, playing, so the next launch plays the list again.
    static CNSavedPlaybackState capture(const Parts& parts);
    QVariantMap dictionary() const;
    // Missing or mistyped entries read as none, 0 and NO.
    static CNSavedPlaybackState fromDictionary(const QVariantMap& dictionary);

    // Builds the record from `parts` and stores it under "CNSavedState" in `defaults`.
    static void save(const Parts& parts, platform::UserDefaults* defaults);
    // Loads the record stored in `defaults` into `parts`. True when the saved list yielded at
    // least one movie; otherwise nothing but the playlist's own answer to an empty or
    // unplayable batch (the Open panel, its alert) happens.
    static bool restore(const Parts& parts, platform::UserDefaults* defaults);
};
