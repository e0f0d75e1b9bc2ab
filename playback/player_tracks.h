#pragma once
// CNPlayerTracks: what the movie player plays and draws of the tracks of the movie in the movie
// view: its audio track (cycled by the keys; the preferred languages, "CNPreferredAudioLanguages",
// pick it when a movie opens), the subtitle streams the player draws itself (it is the subtitles
// controller's CNSubtitleDrawing), hardware decoding ("CNHardwareDecoding") and the look of the
// text subtitles the player draws.
//
// The movie view owns it with its player; the settings are read when it is made and again
// when they change. Main thread only.

#include "platform/movie/movie_player_tracks.h"
#include "platform/movie/movie_tracks.h"
#include "subtitles/drawn/subtitle_drawing.h"

#include <QString>

#include <memory>

namespace platform {
class MoviePlayer;
}

class CNPlayerTracks : public CNSubtitleDrawing {
  public:
    explicit CNPlayerTracks(platform::MoviePlayer* player);
    ~CNPlayerTracks() override;
    CNPlayerTracks(const CNPlayerTracks&) = delete;
    CNPlayerTracks& operator=(const CNPlayerTracks&) = delete;

    // Audio

    // The audio tracks of the current movie, in file order.
    platform::MovieTrackList audioTracks() const;
    // The next (+1) or previous (-1) audio track, round the list; no "off" in between.
    void cycleAudioTracks(int32_t direction);
    // "Audio: English, AC-3 5.1" for the track playing, "Audio: None" without one; localized.
    QString audioInfoAsString() const;
    // The name of an audio track in the feedback: language (or title, or number), the title in
    // brackets where there is a language too, the codec and the channel layout.
    static QString audioTrackDescription(const platform::MovieTrack& track);

    // Drawing subtitles (CNSubtitleDrawing)
    void drawSubtitleTrack(int32_t track) override;
    void drawSubtitleFile(const QString& path, const QString& characterSet) override;
    void stopDrawingSubtitles() override;
    void setDrawnSubtitleDelay(double seconds) override;
    void setSubtitleStyle(const platform::PlayerSubtitleStyle& style);

    // The settings this follows (the movie view applies them when they change):
    // "CNPreferredAudioLanguages" and "CNHardwareDecoding".
    void applyPreferredAudioLanguages();
    void applyHardwareDecoding();

    platform::MoviePlayerTracks* playerTracks() const { return _tracks.get(); }

  private:
    platform::MoviePlayer* _player;
    std::unique_ptr<platform::MoviePlayerTracks> _tracks;
};
