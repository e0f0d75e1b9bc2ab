#pragma once
// MovieScreenshots: saves the frame the movie player shows as a PNG file at the movie's own
// size, without or with the subtitles mpv draws (its own tracks) drawn in. What else goes over
// the frame (the program's own subtitle views) is drawn in by the caller's composition, which
// is given the frame before it is written.
//
// The frame is asked of the player asynchronously ("screenshot-raw", answered by a reply
// event): nothing here waits for the player while a frame may be due. The picture is encoded
// and written on a worker thread of this object's own, atomically (a file of that name is
// there whole or not at all), under a name not taken yet: "Film 0-42-13.png", else
// "Film 0-42-13 2.png" and so on. The answer comes back on the main thread. Destruction waits
// for a write under way (a second at most for a picture of a film). Main thread only; the
// player must outlive it.

#include <QHash>
#include <QImage>
#include <QObject>
#include <QString>
#include <QThreadPool>

#include <functional>

struct mpv_event;

namespace platform {

class MoviePlayer;

class MovieScreenshots : public QObject {
    Q_OBJECT
  public:
    explicit MovieScreenshots(MoviePlayer* player);
    ~MovieScreenshots() override;
    MovieScreenshots(const MovieScreenshots&) = delete;
    MovieScreenshots& operator=(const MovieScreenshots&) = delete;

    // `path`: the file written, or empty; `error`: why nothing was written, in words for the
    // viewer, or empty.
    using Done = std::function<void(const QString& path, const QString& error)>;
    // Draws over the frame (at the movie's own size) before it is written. Called on the
    // writer's thread: it owns everything it draws.
    using Compose = std::function<void(QImage& frame)>;
    // Saves the frame shown in `folder` (made when missing) as `name`.png (or the first free
    // variant of it), with mpv's subtitles when `withSubtitles`, and `compose` (none: nothing)
    // drawn over it; `done` is called once, on the main thread, unless this object goes first.
    void save(bool withSubtitles, const QString& folder, const QString& name, Compose compose, Done done);

    // Writes `image` as PNG in `folder` under `name` or the first free variant; the path, or
    // empty with `error` set. Any thread.
    static QString writePNG(const QImage& image, const QString& folder, const QString& name, QString* error);

  private:
    struct Pending {
        QString folder;
        QString name;
        Compose compose;
        Done done;
    };
    void _event(const ::mpv_event* event);
    void _write(const QImage& image, Pending pending);

    MoviePlayer* _player;
    QHash<uint64_t, Pending> _pending;
    uint64_t _requestId = 0;
    QThreadPool _writer;
};

}  // namespace platform
