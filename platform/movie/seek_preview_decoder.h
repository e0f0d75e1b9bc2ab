#pragma once
// SeekPreviewDecoder: small pictures of a movie file at chosen times, for the previews shown
// while the pointer rests over the controller bar's slider. Decoded with libavformat,
// libavcodec and libswscale on a worker thread the object owns, apart from the player: the
// picture on screen never waits for a preview.
//
// A preview of second s is the keyframe at or before s (a seek backwards to the nearest
// keyframe and its one decoded frame, without the frames up to s), scaled to kWidth pixels wide
// in the movie's display aspect. Previews are kept per second for the present file, so a second
// asked again comes at once. Only the last request waits: one made while the worker decodes
// replaces any other waiting. Answers come as previewReady on the main thread.
//
// Main thread, except for the worker. Destruction stops the worker and joins it (a decode under
// way ends first: a keyframe's decoding, tens of milliseconds).

#include <QHash>
#include <QImage>
#include <QObject>
#include <QString>

#include <condition_variable>
#include <mutex>
#include <optional>
#include <thread>

namespace platform {

class SeekPreviewDecoder : public QObject {
    Q_OBJECT
  public:
    static constexpr int kWidth = 160;
    // Previews kept for a file at most (about 60 kB each).
    static constexpr int kCacheLimit = 600;

    SeekPreviewDecoder();
    ~SeekPreviewDecoder() override;
    SeekPreviewDecoder(const SeekPreviewDecoder&) = delete;
    SeekPreviewDecoder& operator=(const SeekPreviewDecoder&) = delete;

    // The file previews are made of (a local path; empty: none). A new file drops the previews
    // kept and any request waiting.
    void setFile(const QString& path);
    QString file() const { return _path; }
    // Asks for the preview of `second`: answered at once from the previews kept, else once it
    // is decoded. A file that cannot be read answers nothing (one log line).
    void request(int second);
    // The preview kept for `second`, or a null image.
    QImage cached(int second) const;

  signals:
    // The preview of `second` of `path`.
    void previewReady(const QString& path, int second, const QImage& picture);

  private:
    class Reader;  // the worker's open file and decoder (seek_preview_decoder.cpp)
    void _run(std::stop_token stop);
    void _deliver(const QString& path, int second, const QImage& picture);

    QString _path;
    QHash<int, QImage> _cache;  // main thread
    int _asked = -1;            // main thread: the second asked last and not answered yet
    mutable std::mutex _lock;   // guards the request below
    std::condition_variable_any _wake;
    QString _wantedPath;
    std::optional<int> _wanted;
    std::jthread _worker;  // last: stopped and joined before the rest goes
};

}  // namespace platform
