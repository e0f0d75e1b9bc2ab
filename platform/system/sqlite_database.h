#pragma once
// SqliteDatabase: one connection to an SQLite database file, and SqliteStatement, one prepared
// statement of it. Each owns its handle and closes it when it goes; a connection is used by one
// thread at a time (the thread that made it, unless handed over whole).
//
// Errors are answered, not thrown: every call returns SQLite's result code, and `message()`
// says what the last failure was, in SQLite's words.

#include <QByteArray>
#include <QString>
#include <QVariant>

#include <memory>

struct sqlite3;
struct sqlite3_stmt;

namespace platform {

class SqliteStatement;

class SqliteDatabase {
  public:
    SqliteDatabase() = default;
    SqliteDatabase(SqliteDatabase&&) noexcept = default;
    SqliteDatabase& operator=(SqliteDatabase&&) noexcept = default;

    // Opens (creating when `create`) the file at `path`; another process's lock is waited for up
    // to `busyTimeoutMs` in every statement. SQLITE_OK when open.
    int open(const QString& path, bool create, int busyTimeoutMs);
    bool isOpen() const { return static_cast<bool>(_db); }
    void close() { _db.reset(); }

    // Runs statements that return no rows.
    int exec(const char* sql);
    SqliteStatement prepare(const char* sql);
    QString message() const;
    sqlite3* handle() const { return _db.get(); }

    // Whether `code` says the file is not a database or is damaged.
    static bool isDamaged(int code);
    // Whether `code` says another connection holds the lock.
    static bool isBusy(int code);

  private:
    struct Closer {
        void operator()(sqlite3* db) const;
    };
    std::unique_ptr<sqlite3, Closer> _db;
};

class SqliteStatement {
  public:
    explicit SqliteStatement(sqlite3_stmt* statement, int prepared)
        : _statement(statement), _prepared(prepared) {}
    // SQLITE_OK when the statement compiled.
    int prepared() const { return _prepared; }
    // Binds parameter `index` (from 1): a string, a whole number, a real number or null. A string
    // goes as its FileNames bytes (UTF-8 but for a file name's bytes that are not UTF-8), and
    // text() reads it back the same way.
    void bind(int index, const QVariant& value);
    // SQLITE_ROW while there is a row, SQLITE_DONE at the end, else the error.
    int step();
    QString text(int column) const;
    qint64 integer(int column) const;
    double real(int column) const;

  private:
    struct Finalizer {
        void operator()(sqlite3_stmt* statement) const;
    };
    std::unique_ptr<sqlite3_stmt, Finalizer> _statement;
    int _prepared;
};

}  // namespace platform
