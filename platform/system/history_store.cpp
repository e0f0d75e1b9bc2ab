#include "platform/system/history_store.h"

#include "platform/core/log.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <sqlite3.h>

#include <chrono>

namespace platform {
namespace {

const QString kClassName = QStringLiteral("HistoryStore");

// Seconds between tries of a file that could not be opened or written.
constexpr double kRetryInterval = 5.0;
// How long a statement waits for another program's lock: briefly for the main thread's reads,
// longer for the writer.
constexpr int kReaderBusyMs = 20;
constexpr int kWriterBusyMs = 1000;

const char* const kSchema =
    "CREATE TABLE IF NOT EXISTS movies ("
    " path TEXT NOT NULL, size INTEGER NOT NULL, position REAL NOT NULL, duration REAL NOT NULL,"
    " audio INTEGER NOT NULL, subtitles TEXT NOT NULL, subtitles_index INTEGER NOT NULL,"
    " subtitle_delay INTEGER NOT NULL, played REAL NOT NULL, PRIMARY KEY (path, size));"
    "CREATE INDEX IF NOT EXISTS movies_played ON movies (played);";

const char* const kColumns =
    "path, size, position, duration, audio, subtitles, subtitles_index, subtitle_delay, played";

HistoryEntry entryOf(const SqliteStatement& row) {
    HistoryEntry e;
    e.path = row.text(0);
    e.size = row.integer(1);
    e.position = row.real(2);
    e.duration = row.real(3);
    e.audioTrack = static_cast<int>(row.integer(4));
    e.subtitlesPath = row.text(5);
    e.subtitlesIndex = static_cast<int>(row.integer(6));
    e.subtitleDelay = static_cast<int>(row.integer(7));
    e.lastPlayed = row.real(8);
    return e;
}

// The statements of a write, in order; each SQLite's result.
int insert(SqliteDatabase& db, const HistoryEntry& e) {
    SqliteStatement s = db.prepare(
        "INSERT OR REPLACE INTO movies (path, size, position, duration, audio, subtitles, subtitles_index,"
        " subtitle_delay, played) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?)");
    if (s.prepared() != SQLITE_OK) return s.prepared();
    const QVariant values[] = {e.path, e.size, e.position, e.duration, e.audioTrack, e.subtitlesPath,
                               e.subtitlesIndex, e.subtitleDelay, e.lastPlayed};
    for (int i = 0; i < static_cast<int>(std::size(values)); ++i) s.bind(i + 1, values[i]);
    const int result = s.step();
    return result == SQLITE_DONE ? SQLITE_OK : result;
}

// SQLite's words for a failure, or what kept the file from being opened at all.
QString reason(const SqliteDatabase& db, int result) {
    if (db.isOpen()) return db.message();
    return result == SQLITE_CANTOPEN ? QStringLiteral("its folder cannot be made") : QString::fromUtf8(sqlite3_errstr(result));
}

}  // namespace

HistoryStore::HistoryStore(QString file)
    : _file(std::move(file)), _writer([this](std::stop_token stop) { writerLoop(stop); }) {}

HistoryStore::~HistoryStore() {
    _writer.request_stop();
    _changed.notify_all();
    _writer.join();
}

int HistoryStore::open(SqliteDatabase& db, int busyTimeoutMs) {
    const QFileInfo info(_file);
    if (!info.dir().exists() && !QDir().mkpath(info.absolutePath())) {
        db.close();
        return SQLITE_CANTOPEN;
    }
    int result = db.open(_file, true, busyTimeoutMs);
    if (result == SQLITE_OK) result = db.exec("PRAGMA journal_mode=WAL");
    if (result == SQLITE_OK) result = db.exec(kSchema);
    if (!SqliteDatabase::isDamaged(result)) return result;

    // Not a database, or damaged: kept aside for whoever wants to look at it, and begun anew.
    const QString why = db.message();
    db.close();
    std::lock_guard lock(_mutex);
    const QString aside = _file + QStringLiteral(".broken");
    QFile::remove(aside);
    const bool moved = QFile::rename(_file, aside);
    QFile::remove(_file + QStringLiteral("-wal"));
    QFile::remove(_file + QStringLiteral("-shm"));
    log(QStringLiteral("ERROR: %1: history \"%2\" is damaged (%3); %4")
            .arg(kClassName, _file, why,
                 moved ? QStringLiteral("set aside as \"%1\", a new one begun").arg(aside)
                       : QStringLiteral("it cannot be set aside: movies play without resume")));
    if (!moved) return result;
    result = db.open(_file, true, busyTimeoutMs);
    if (result == SQLITE_OK) result = db.exec("PRAGMA journal_mode=WAL");
    if (result == SQLITE_OK) result = db.exec(kSchema);
    return result;
}

void HistoryStore::logFault(const QString& line) {
    // Called with _mutex held.
    if (line == _lastFault) return;
    _lastFault = line;
    log(line);
}

bool HistoryStore::readerReady() {
    if (_reader.isOpen()) return true;
    const double now = monotonicSeconds();
    if (now - _readerTried < kRetryInterval) return false;
    _readerTried = now;
    const int result = open(_reader, kReaderBusyMs);
    if (result == SQLITE_OK) return true;
    const QString why = reason(_reader, result);
    _reader.close();
    std::lock_guard lock(_mutex);
    logFault(QStringLiteral("ERROR: %1: cannot read history \"%2\" (%3); movies play without resume")
                 .arg(kClassName, _file, why));
    return false;
}

std::optional<HistoryEntry> HistoryStore::find(const QString& path, qint64 size) {
    {
        std::lock_guard lock(_mutex);
        const auto waiting = _pending.find({path, size});
        if (waiting != _pending.end()) return waiting->second;
        if (_clearPending) return std::nullopt;
    }
    if (!readerReady()) return std::nullopt;
    SqliteStatement s =
        _reader.prepare(QByteArray("SELECT ") + kColumns + " FROM movies WHERE path = ? AND size = ?");
    s.bind(1, path);
    s.bind(2, size);
    if (s.step() != SQLITE_ROW) return std::nullopt;
    return entryOf(s);
}

std::vector<HistoryEntry> HistoryStore::recent(int count) {
    std::map<Key, HistoryEntry> waiting;
    bool cleared = false;
    {
        std::lock_guard lock(_mutex);
        waiting = _pending;
        cleared = _clearPending;
    }
    std::vector<HistoryEntry> entries;
    for (const auto& [key, entry] : waiting) entries.push_back(entry);
    if (!cleared && readerReady()) {
        SqliteStatement s = _reader.prepare(QByteArray("SELECT ") + kColumns + " FROM movies ORDER BY played DESC LIMIT ?");
        s.bind(1, count + static_cast<int>(waiting.size()));
        while (s.step() == SQLITE_ROW) {
            HistoryEntry e = entryOf(s);
            if (!waiting.count({e.path, e.size})) entries.push_back(std::move(e));
        }
    }
    std::stable_sort(entries.begin(), entries.end(),
                     [](const HistoryEntry& a, const HistoryEntry& b) { return a.lastPlayed > b.lastPlayed; });
    if (static_cast<int>(entries.size()) > count) entries.resize(static_cast<size_t>(count));
    return entries;
}

void HistoryStore::record(const HistoryEntry& entry) {
    {
        std::lock_guard lock(_mutex);
        _pending[{entry.path, entry.size}] = entry;
    }
    _changed.notify_all();
}

void HistoryStore::clear() {
    {
        std::lock_guard lock(_mutex);
        _pending.clear();
        _clearPending = true;
    }
    _changed.notify_all();
}

bool HistoryStore::flush(double timeoutSeconds) {
    std::unique_lock lock(_mutex);
    return _changed.wait_for(lock, std::chrono::duration<double>(timeoutSeconds),
                             [this] { return _pending.empty() && !_clearPending && !_writing; });
}

int HistoryStore::write(SqliteDatabase& db, const std::map<Key, HistoryEntry>& pending, bool clear) {
    int result = db.exec("BEGIN IMMEDIATE");
    if (result != SQLITE_OK) return result;
    if (clear) result = db.exec("DELETE FROM movies");
    for (auto it = pending.begin(); result == SQLITE_OK && it != pending.end(); ++it) result = insert(db, it->second);
    if (result == SQLITE_OK) {
        // The oldest beyond the kept number go.
        const QByteArray trim = "DELETE FROM movies WHERE rowid NOT IN (SELECT rowid FROM movies ORDER BY played DESC LIMIT " +
                                QByteArray::number(kKept) + ")";
        result = db.exec(trim.constData());
    }
    if (result == SQLITE_OK) result = db.exec("COMMIT");
    if (result != SQLITE_OK) db.exec("ROLLBACK");
    return result;
}

void HistoryStore::writerLoop(std::stop_token stop) {
    SqliteDatabase db;
    std::unique_lock lock(_mutex);
    for (;;) {
        _changed.wait(lock, stop, [this] { return !_pending.empty() || _clearPending; });
        if (_pending.empty() && !_clearPending) return;  // stopped with nothing to write
        const std::map<Key, HistoryEntry> pending = _pending;
        const bool clear = _clearPending;
        _writing = true;
        lock.unlock();
        int result = db.isOpen() ? SQLITE_OK : open(db, kWriterBusyMs);
        if (result == SQLITE_OK) result = write(db, pending, clear);
        const QString why = reason(db, result);
        if (result != SQLITE_OK && !SqliteDatabase::isBusy(result)) db.close();
        lock.lock();
        _writing = false;
        if (result == SQLITE_OK) {
            // What was written goes from the waiting list, unless it was recorded anew meanwhile.
            for (const auto& [key, entry] : pending) {
                const auto now = _pending.find(key);
                if (now != _pending.end() && now->second.lastPlayed == entry.lastPlayed &&
                    now->second.position == entry.position)
                    _pending.erase(now);
            }
            if (clear) _clearPending = false;
            if (!_lastFault.isEmpty()) log(QStringLiteral("%1: history \"%2\" written again").arg(kClassName, _file));
            _lastFault.clear();
            _changed.notify_all();
            continue;
        }
        logFault(SqliteDatabase::isBusy(result)
                     ? QStringLiteral("ERROR: %1: history \"%2\" is locked by another program; written once it is free")
                           .arg(kClassName, _file)
                     : QStringLiteral("ERROR: %1: cannot write history \"%2\" (%3); tried again later")
                           .arg(kClassName, _file, why));
        _changed.notify_all();
        if (stop.stop_requested()) return;
        // Tried again after a while, or at once when stopping (one last try).
        _changed.wait_for(lock, stop, std::chrono::duration<double>(kRetryInterval), [] { return false; });
    }
}

}  // namespace platform
