#pragma once
// CNEmbeddedSubtitles: a subtitle track inside the movie file (SubRip, ASS, WebVTT, mov_text,
// PGS or DVD pictures, ...), format number 6, drawn by the movie player. The movie makes one
// per subtitle track and lists them after the streams of the files beside it. The stream's
// path is the movie's own file and its stream index the track's number (from 1 among the
// movie's subtitle tracks), which is how a saved state finds it again.
//
// Its title is the track's language name, its title tag and "Forced" where the track is
// flagged so, then "embedded": "English, embedded", "French (Commentary), embedded",
// "English (Forced), embedded". Main thread only.

#include "platform/movie/movie_tracks.h"
#include "subtitles/drawn/player_drawn_subtitles.h"

class CNEmbeddedSubtitles : public CNPlayerDrawnSubtitles {
  public:
    static constexpr const char* kClassName = "CNEmbeddedSubtitles";

    // The stream of subtitle track `track` of the movie at `moviePath`.
    CNEmbeddedSubtitles(const QString& moviePath, const CNSubtitlesOwner& owner,
                        const platform::MovieTrack& track);

    // The track's number, from 1.
    int32_t streamIndex() const override { return _track.id; }
    const platform::MovieTrack& track() const { return _track; }
    bool isForced() const { return _track.forced; }
    bool isDefault() const { return _track.isDefault; }
    // A track of pictures (PGS, DVD) rather than text.
    bool isBitmap() const { return _track.isBitmap; }

    void drawWith(CNSubtitleDrawing& drawing) const override;
    QString title() const override;
    const char* className() const override { return kClassName; }

  protected:
    // Nothing to read: the player reads the track with the movie.
    void _preload() override {}

  private:
    platform::MovieTrack _track;
};
