// The watch history's store: a real SQLite file written by its writer thread, read back on the
// calling thread, and its faults (a damaged file, a folder it cannot make, another program's
// lock) met without losing what was recorded.

#include "platform/system/history_store.h"

#include "platform/core/file_names.h"
#include "platform/system/sqlite_database.h"

#include "support/test_support.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using platform::HistoryEntry;
using platform::HistoryStore;
using testing_support::LogCapture;
using testing_support::waitUntil;

namespace {

HistoryEntry entry(const QString& path, double position, double played) {
    HistoryEntry e;
    e.path = path;
    e.size = 1000 + static_cast<qint64>(path.size());
    e.position = position;
    e.duration = 120;
    e.audioTrack = 2;
    e.subtitlesPath = path + QStringLiteral(".srt");
    e.subtitlesIndex = 1;
    e.subtitleDelay = -300;
    e.lastPlayed = played;
    return e;
}

}  // namespace

TEST(HistoryStore, RecordsComeBackInAnotherStoreLatestFirstAndTheOldestGoBeyondTheKeptNumber) {
    QTemporaryDir dir;
    const QString file = dir.filePath(QStringLiteral("state/cinelle/history.sqlite"));
    {
        HistoryStore store(file);
        store.record(entry(QStringLiteral("/m/a.mkv"), 65, 100));
        store.record(entry(QStringLiteral("/m/b.mkv"), 10, 200));
        store.record(entry(QStringLiteral("/m/a.mkv"), 70, 300));  // the same movie again
        // What waits to be written is found already.
        EXPECT_EQ(store.find(QStringLiteral("/m/a.mkv"), 1008)->position, 70);
        ASSERT_TRUE(store.flush(30));
    }
    HistoryStore store(file);
    const auto a = store.find(QStringLiteral("/m/a.mkv"), 1008);
    ASSERT_TRUE(a);
    EXPECT_EQ(a->position, 70);
    EXPECT_EQ(a->duration, 120);
    EXPECT_EQ(a->audioTrack, 2);
    EXPECT_EQ(a->subtitlesPath, QStringLiteral("/m/a.mkv.srt"));
    EXPECT_EQ(a->subtitlesIndex, 1);
    EXPECT_EQ(a->subtitleDelay, -300);
    EXPECT_FALSE(store.find(QStringLiteral("/m/a.mkv"), 9999)) << "another size is another file";
    const auto recent = store.recent(15);
    ASSERT_EQ(recent.size(), 2u);
    EXPECT_EQ(recent[0].path, QStringLiteral("/m/a.mkv"));
    EXPECT_EQ(recent[1].path, QStringLiteral("/m/b.mkv"));

    for (int i = 0; i < HistoryStore::kKept; ++i)
        store.record(entry(QStringLiteral("/many/%1.mkv").arg(i), 40, 1000 + i));
    ASSERT_TRUE(store.flush(30));
    EXPECT_FALSE(store.find(QStringLiteral("/m/a.mkv"), 1008)) << "the oldest beyond the kept number go";
    EXPECT_TRUE(store.find(QStringLiteral("/many/0.mkv"), 1000 + QStringLiteral("/many/0.mkv").size()));
    EXPECT_EQ(store.recent(HistoryStore::kKept + 10).size(), static_cast<size_t>(HistoryStore::kKept));

    store.clear();
    ASSERT_TRUE(store.flush(30));
    EXPECT_TRUE(store.recent(15).empty());
}

// Names as the file system gives them come back exactly; an ordinary name is stored as the
// UTF-8 text it always was, so that an older player reads it.
TEST(HistoryStore, PathsThatAreNotUTF8ComeBackByteForByteAndOthersStayUTF8Text) {
    QTemporaryDir dir;
    const QString file = dir.filePath(QStringLiteral("history.sqlite"));
    const QString paths[] = {platform::FileNames::decode("/m/non-utf8-\351\377.mp4"),
                             QStringLiteral("/m/new\nline.mp4"), QStringLiteral("/m/\u00e9t\u00e9.mp4")};
    {
        HistoryStore store(file);
        double played = 100;
        for (const QString& path : paths) store.record(entry(path, 65, played++));
        ASSERT_TRUE(store.flush(30));
    }
    HistoryStore store(file);
    for (const QString& path : paths) {
        const auto found = store.find(path, 1000 + path.size());
        ASSERT_TRUE(found) << platform::FileNames::forDisplay(path).toStdString();
        EXPECT_EQ(found->path, path);
        EXPECT_EQ(found->subtitlesPath, path + QStringLiteral(".srt"));
    }
    platform::SqliteDatabase db;
    ASSERT_EQ(db.open(file, false, 1000), 0);
    platform::SqliteStatement s = db.prepare("SELECT hex(path) FROM movies ORDER BY played");
    QStringList stored;
    while (s.step() == 100 /* SQLITE_ROW */) stored << s.text(0);
    EXPECT_EQ(stored,
              (QStringList{
                  QString::fromLatin1(QByteArray("/m/non-utf8-\351\377.mp4").toHex().toUpper()),
                  QString::fromLatin1(QByteArray("/m/new\nline.mp4").toHex().toUpper()),
                  QString::fromLatin1(QStringLiteral("/m/\u00e9t\u00e9.mp4").toUtf8().toHex().toUpper())}));
}

TEST(HistoryStore, ADamagedFileIsSetAsideAndANewOneBegun) {
    QTemporaryDir dir;
    const QString file = dir.filePath(QStringLiteral("history.sqlite"));
    {
        QFile broken(file);
        ASSERT_TRUE(broken.open(QIODevice::WriteOnly));
        broken.write(QByteArray(8192, 'x'));
    }
    LogCapture log;
    HistoryStore store(file);
    EXPECT_FALSE(store.find(QStringLiteral("/m/a.mkv"), 1008));
    EXPECT_EQ(log.count(QStringLiteral("is damaged")), 1) << log.lines().join(u'\n').toStdString();
    EXPECT_TRUE(QFile::exists(file + QStringLiteral(".broken")));
    store.record(entry(QStringLiteral("/m/a.mkv"), 65, 100));
    ASSERT_TRUE(store.flush(30));
    HistoryStore again(file);
    EXPECT_TRUE(again.find(QStringLiteral("/m/a.mkv"), 1008));
}

TEST(HistoryStore, AFolderThatCannotBeMadeIsTriedAgainUntilTheRecordsAreWritten) {
    QTemporaryDir dir;
    // A plain file stands where the folder should be: nothing can be made there (even by root).
    const QString blocker = dir.filePath(QStringLiteral("state"));
    {
        QFile plain(blocker);
        ASSERT_TRUE(plain.open(QIODevice::WriteOnly));
    }
    const QString file = blocker + QStringLiteral("/cinelle/history.sqlite");
    LogCapture log;
    HistoryStore store(file);
    EXPECT_FALSE(store.find(QStringLiteral("/m/a.mkv"), 1008));
    store.record(entry(QStringLiteral("/m/a.mkv"), 65, 100));
    EXPECT_TRUE(waitUntil([&] { return log.contains(QStringLiteral("cannot write history")); }, 30))
        << log.lines().join(u'\n').toStdString();
    EXPECT_TRUE(store.find(QStringLiteral("/m/a.mkv"), 1008)) << "kept while it waits";
    ASSERT_TRUE(QFile::remove(blocker));
    EXPECT_TRUE(store.flush(60)) << log.lines().join(u'\n').toStdString();
    HistoryStore again(file);
    EXPECT_EQ(again.find(QStringLiteral("/m/a.mkv"), 1008)->position, 65);
}

TEST(HistoryStore, AnotherProgramsLockDelaysTheWritesWithoutLosingThem) {
    const QString sqlite = QStandardPaths::findExecutable(QStringLiteral("sqlite3"));
    if (sqlite.isEmpty()) GTEST_SKIP() << "needs the sqlite3 program";
    QTemporaryDir dir;
    const QString file = dir.filePath(QStringLiteral("history.sqlite"));
    {
        HistoryStore store(file);
        store.record(entry(QStringLiteral("/m/a.mkv"), 65, 100));
        ASSERT_TRUE(store.flush(30));
    }
    // Another program takes the write lock and holds it until its input ends.
    QProcess other;
    other.start(sqlite, {file});
    ASSERT_TRUE(other.waitForStarted(30000));
    other.write("BEGIN IMMEDIATE; SELECT 'locked';\n");
    ASSERT_TRUE(waitUntil([&] { return other.readAllStandardOutput().contains("locked"); }, 30));

    LogCapture log;
    HistoryStore store(file);
    EXPECT_EQ(store.find(QStringLiteral("/m/a.mkv"), 1008)->position, 65) << "reads go on beside the lock";
    store.record(entry(QStringLiteral("/m/b.mkv"), 30, 200));
    EXPECT_TRUE(waitUntil([&] { return log.contains(QStringLiteral("is locked by another program")); }, 30))
        << log.lines().join(u'\n').toStdString();
    other.closeWriteChannel();
    ASSERT_TRUE(other.waitForFinished(30000));
    EXPECT_TRUE(store.flush(60)) << log.lines().join(u'\n').toStdString();
    HistoryStore again(file);
    EXPECT_TRUE(again.find(QStringLiteral("/m/b.mkv"), 1008));
}
