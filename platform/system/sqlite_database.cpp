#include "platform/system/sqlite_database.h"

#include "platform/core/file_names.h"

#include <QFile>

#include <sqlite3.h>

namespace platform {

void SqliteDatabase::Closer::operator()(sqlite3* db) const {
    sqlite3_close_v2(db);
}

void SqliteStatement::Finalizer::operator()(sqlite3_stmt* statement) const {
    sqlite3_finalize(statement);
}

int SqliteDatabase::open(const QString& path, bool create, int busyTimeoutMs) {
    sqlite3* db = nullptr;
    const int flags = SQLITE_OPEN_READWRITE | (create ? SQLITE_OPEN_CREATE : 0) | SQLITE_OPEN_NOMUTEX;
    const int result = sqlite3_open_v2(FileNames::encode(path).constData(), &db, flags, nullptr);
    _db.reset(db);  // a failed open still hands over a handle that says why
    if (result != SQLITE_OK) return result;
    sqlite3_busy_timeout(db, busyTimeoutMs);
    sqlite3_extended_result_codes(db, 0);
    return SQLITE_OK;
}

int SqliteDatabase::exec(const char* sql) {
    if (!_db) return SQLITE_MISUSE;
    return sqlite3_exec(_db.get(), sql, nullptr, nullptr, nullptr);
}

SqliteStatement SqliteDatabase::prepare(const char* sql) {
    sqlite3_stmt* statement = nullptr;
    const int result = _db ? sqlite3_prepare_v2(_db.get(), sql, -1, &statement, nullptr) : SQLITE_MISUSE;
    return SqliteStatement(statement, result);
}

QString SqliteDatabase::message() const {
    return _db ? QString::fromUtf8(sqlite3_errmsg(_db.get())) : QStringLiteral("not open");
}

bool SqliteDatabase::isDamaged(int code) {
    return code == SQLITE_NOTADB || code == SQLITE_CORRUPT;
}

bool SqliteDatabase::isBusy(int code) {
    return code == SQLITE_BUSY || code == SQLITE_LOCKED;
}

void SqliteStatement::bind(int index, const QVariant& value) {
    if (!_statement) return;
    switch (value.typeId()) {
        case QMetaType::QString: {
            // A file name keeps its bytes that are not UTF-8 (as the file system names it).
            const QByteArray text = FileNames::encode(value.toString());
            sqlite3_bind_text(_statement.get(), index, text.constData(), static_cast<int>(text.size()),
                              SQLITE_TRANSIENT);
            break;
        }
        case QMetaType::Int:
        case QMetaType::LongLong:
            sqlite3_bind_int64(_statement.get(), index, value.toLongLong());
            break;
        case QMetaType::Double:
            sqlite3_bind_double(_statement.get(), index, value.toDouble());
            break;
        default:
            sqlite3_bind_null(_statement.get(), index);
            break;
    }
}

int SqliteStatement::step() {
    return _statement ? sqlite3_step(_statement.get()) : _prepared;
}

QString SqliteStatement::text(int column) const {
    const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(_statement.get(), column));
    return text ? FileNames::decode(text) : QString();
}

qint64 SqliteStatement::integer(int column) const {
    return sqlite3_column_int64(_statement.get(), column);
}

double SqliteStatement::real(int column) const {
    return sqlite3_column_double(_statement.get(), column);
}

}  // namespace platform
