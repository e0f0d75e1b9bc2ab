#pragma once
// CNSavedPlaybackState: where the user was, kept between runs under the setting "CNSavedState" (one
// dictionary, replaced as a whole by every save): the playlist's URLs in list order, the
// current movie, its position in that movie's time units, whether it was playing, the looping
// mode, the chosen subtitle stream (file path and index within the file; a track of the movie
// itself is the movie's path and the track's number), and the current movie's own choices: its
// audio track, its subtitle delay and time scale.
//
// `save` reads the playlist, the movie view and the subtitles controller; `restore` loads the
// saved list again (files that vanished are dropped without alerts), in its saved order, and
// makes the saved movie, stream, time and playing state current. The application controller
// decides when they run. Main thread only.

#include <QString>
#include <QStringList>
#include <QVariantMap>

#include <cstdint>
#include <functional>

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
    // "CNSavedAudioTrack": the current movie's audio track by its number (from 1); 0, and no
    // entry, when none was known.
    int32_t audioTrack = 0;
    // "CNSavedSubtitleDelay": the current movie's subtitle delay in milliseconds; 0, and no
    // entry, when there was none.
    int32_t subtitleDelay = 0;
    // "CNSavedSubtitleTimeScale": the current movie's subtitle time scale (a synchronisation to
    // speech's frame-rate change); 1, and no entry, when there was none.
    double subtitleTimeScale = 1;
    // The movie's own tracks join the record here: a field above, its entry in dictionary()
    // and fromDictionary(), its reading in capture() and its step in restore() after the movie
    // has been made current. A record without them restores as it did before they existed.

    // What `parts` show now. A playlist that finished (its end made the player quit) gives
    // movie 0 from the start, playing, so the next launch plays the list again.
    static CNSavedPlaybackState capture(const Parts& parts);
    QVariantMap dictionary() const;
    // Missing or mistyped entries read as none, 0 and NO.
    static CNSavedPlaybackState fromDictionary(const QVariantMap& dictionary);

    // Builds the record from `parts` and stores it under "CNSavedState" in `defaults`.
    static void save(const Parts& parts, platform::UserDefaults* defaults);
    // Loads the record stored in `defaults` into `parts`. True when the saved list yielded at
    // least one movie, or is still on its way (network URLs being probed: the rest of the
    // record is applied once the list has been added); otherwise nothing but the playlist's own
    // answer to an empty or unplayable batch (the Open panel, its alert) happens. `finished` is
    // told once the restore has ended whether it restored the list.
    static bool restore(const Parts& parts, platform::UserDefaults* defaults,
                        std::function<void(bool restored)> finished = {});
};
