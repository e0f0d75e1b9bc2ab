#pragma once
// CNMovieChapters: the chapters of the movie in the movie view, as the viewer moves through
// them: the chapter playing, the next and previous one, a chosen one, and the words the
// feedback, the on-screen display and the Chapters menu say ("Chapter 3/12: The Heist").
//
// The movie view owns it with its player; the list is the player's (MoviePlayerChapters), the
// time is the movie's. Going to a chapter sets the movie's time to the chapter's start. Main
// thread only.

#include "platform/movie/movie_player_chapters.h"

#include <QString>

#include <cstdint>

class CNMovieView;

class CNMovieChapters {
  public:
    // `view` (not owned) outlives the object.
    explicit CNMovieChapters(CNMovieView* view);

    int32_t count() const { return static_cast<int32_t>(_chapters.chapters().size()); }
    // The chapter playing now; -1 before the first or without chapters.
    int32_t current() const;
    // Goes to the next (+1) or previous (-1) chapter; the first chapter's previous and the last
    // one's next are that chapter's start. The chapter gone to, or -1 without chapters.
    int32_t step(int32_t direction);
    // Goes to chapter `index`; false when there is no such chapter.
    bool goTo(int32_t index);
    // "Chapter 3/12: The Heist" ("Chapter 3/12" when it has no title) for `index`; localized.
    QString infoAsString(int32_t index) const;
    // The chapter's title, else "Chapter 3".
    QString title(int32_t index) const;

    platform::MoviePlayerChapters& playerChapters() { return _chapters; }

  private:
    CNMovieView* _view;
    platform::MoviePlayerChapters _chapters;
};
