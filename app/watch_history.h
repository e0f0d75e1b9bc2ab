#pragma once
// CNWatchHistory: where each movie was left, so that a movie opened again (in any playlist, at
// any launch) goes on from there. It follows the current movie (the playlist's movie-change
// notification) and keeps, for each local movie file, its position, duration, audio track,
// subtitle stream and delay in the history store, written when the movie changes, every
// kRecordInterval seconds of playing and when `recordNow` is called (at quit).
//
// A movie made current whose record left it more than kMargin seconds from both its start and
// its end starts there, with its audio track and subtitle delay, and the feedback "Resumed at
// 0:42:13"; going to the beginning undoes it. The setting "CNResumeMovies" turns resuming off
// (movies are still recorded, for the recent movies). Main thread only; the store, the view and
// the subtitles controller (either may be null) outlive it.

#include "platform/core/notification_center.h"
#include "platform/system/history_store.h"

#include <QString>

#include <memory>
#include <vector>

class CNMovie;
class CNMovieView;
class CNSubtitlesController;

namespace platform {
class Timer;
}

class CNWatchHistory {
  public:
    static constexpr double kMargin = 30;
    static constexpr double kRecordInterval = 30;

    // A movie of the recent list: its file, its name as shown, how far it was watched (0–100).
    struct Recent {
        QString path;
        QString name;
        int percent = 0;
    };

    CNWatchHistory(platform::HistoryStore* store, CNMovieView* view, CNSubtitlesController* subtitles);
    ~CNWatchHistory();
    CNWatchHistory(const CNWatchHistory&) = delete;
    CNWatchHistory& operator=(const CNWatchHistory&) = delete;

    // Writes the current movie's record now.
    void recordNow();
    // The `count` movies played last, the current one among them.
    std::vector<Recent> recentMovies(int count);
    // Forgets every movie played.
    void clear();
    // "0:42:13" for `seconds`.
    static QString timeText(double seconds);

  private:
    // The current movie as last seen: what its record says.
    struct Current {
        const CNMovie* movie = nullptr;
        platform::HistoryEntry entry;
        bool known = false;  // a local file whose size was read
    };

    void movieChanged(CNMovie* movie);
    void resume(CNMovie* movie, const platform::HistoryEntry& entry);
    // Reads the current movie's position and choices into _current.
    void look();
    void tick();

    platform::HistoryStore* _store;
    CNMovieView* _view;
    CNSubtitlesController* _subtitles;
    Current _current;
    double _playedSinceRecord = 0;
    std::shared_ptr<platform::Timer> _timer;
    platform::Observers _observers;
};
