#pragma once
// HistoryStore: the movies watched, kept in an SQLite database file
// ($XDG_STATE_HOME/cinelle/history.sqlite as the application gives it): for each movie,
// known by its path and size, where it was left, how long it is, its audio track, subtitle
// stream and delay, and when it was last played. The last kKept movies played are kept.
//
// Reads (`find`, `recent`) are answered on the calling thread (the main thread) from a
// connection of their own, in a few milliseconds. Writes (`record`, `clear`) are queued and
// made by a writer thread of the store's own, in small transactions, so that playing never
// waits for the disk; several records of one movie waiting together are written as one.
//
// A file that is not a database or is damaged is set aside (renamed "<file>.broken") with a log
// line and a new one begun. A file that cannot be opened (a folder without write permission)
// or that another program holds locked is left as it is: reads find nothing, writes wait and
// are tried again every few seconds, so a valid database is written again once possible; each
// such fault is logged once. Nothing here throws or stops playback.

#include "platform/system/sqlite_database.h"

#include <QString>

#include <condition_variable>
#include <map>
#include <mutex>
#include <optional>
#include <thread>
#include <utility>
#include <vector>

namespace platform {

struct HistoryEntry {
    QString path;                // absolute path of the movie file
    qint64 size = 0;             // its size in bytes
    double position = 0;         // seconds where it was left
    double duration = 0;         // seconds
    int audioTrack = 0;          // 0: none known
    QString subtitlesPath;       // the subtitle stream's file, empty for none
    int subtitlesIndex = 0;      // the stream within that file
    int subtitleDelay = 0;       // milliseconds
    double lastPlayed = 0;       // seconds since 1970
};

class HistoryStore {
  public:
    static constexpr int kKept = 1000;

    explicit HistoryStore(QString file);
    // Writes what is still waiting (for at most a few seconds) and stops the writer.
    ~HistoryStore();
    HistoryStore(const HistoryStore&) = delete;
    HistoryStore& operator=(const HistoryStore&) = delete;

    const QString& file() const { return _file; }

    // The movie at `path` of `size` bytes, when it is known; what is waiting to be written counts.
    std::optional<HistoryEntry> find(const QString& path, qint64 size);
    // The `count` movies played last, the latest first.
    std::vector<HistoryEntry> recent(int count);
    // Keeps `entry` (replacing the record of the same path and size).
    void record(const HistoryEntry& entry);
    // Forgets every movie.
    void clear();
    // Waits up to `timeoutSeconds` until everything asked so far is written; true if it is.
    bool flush(double timeoutSeconds);

  private:
    using Key = std::pair<QString, qint64>;

    bool readerReady();
    void writerLoop(std::stop_token stop);
    // Writes `pending` (after a clear when `clear`) in one transaction; SQLite's result.
    int write(SqliteDatabase& db, const std::map<Key, HistoryEntry>& pending, bool clear);
    // Opens `db` on the file, setting a damaged file aside; SQLite's result.
    int open(SqliteDatabase& db, int busyTimeoutMs);
    // Logs `line` unless it was the last fault logged.
    void logFault(const QString& line);

    const QString _file;
    SqliteDatabase _reader;      // main thread
    double _readerTried = -1e9;  // monotonic seconds of the last open tried

    std::mutex _mutex;  // guards what follows, shared with the writer
    std::condition_variable_any _changed;
    std::map<Key, HistoryEntry> _pending;
    bool _clearPending = false;
    bool _writing = false;
    QString _lastFault;
    std::jthread _writer;  // last: stopped and joined first
};

}  // namespace platform
