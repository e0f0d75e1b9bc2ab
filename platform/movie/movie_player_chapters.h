#pragma once
// MoviePlayerChapters: the chapters of the file the movie player has loaded (Matroska and MP4
// chapters, as mpv reads them), followed as the player reports its "chapter-list" property:
// nothing here waits for the player. A file without chapters has none; the list is empty again
// once the player loads another file, until that file's list is reported. Going to a chapter is
// a seek of the movie to the chapter's start, made by the caller. Main thread only; the player
// must outlive it.

#include <QList>
#include <QObject>
#include <QString>

struct mpv_event;

namespace platform {

class MoviePlayer;

class MoviePlayerChapters : public QObject {
    Q_OBJECT
  public:
    struct Chapter {
        double seconds = 0;  // the start, from the movie's beginning
        QString title;       // empty when the file names none
    };

    explicit MoviePlayerChapters(MoviePlayer* player);
    ~MoviePlayerChapters() override;
    MoviePlayerChapters(const MoviePlayerChapters&) = delete;
    MoviePlayerChapters& operator=(const MoviePlayerChapters&) = delete;

    const QList<Chapter>& chapters() const { return _chapters; }
    // The chapter playing at `seconds`: the last that starts at or before it; -1 before the
    // first or without chapters.
    int chapterAt(double seconds) const;

  signals:
    void chaptersChanged();

  private:
    void _event(const ::mpv_event* event);

    MoviePlayer* _player;
    QList<Chapter> _chapters;
};

}  // namespace platform
