// RAR extraction into a private folder: both formats, lower-cased names, hostile members,
// size and member bounds, clean-up and stale folders.

#include "platform/system/archive.h"

#include "support/rar_writer.h"
#include "support/test_support.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

using platform::ArchiveExtractOptions;
using platform::ExtractedArchive;
using testing_support::RarMember;

namespace {

using Maker = QByteArray (*)(const std::vector<RarMember>&);

// Couples a writer with the label that SCOPED_TRACE prints. Both writers share one signature, so a
// test can send the same members through each format and a failure names the one that broke.
struct Format {
    const char* name;
    Maker make;
};

const Format kFormats[] = {{"RAR4", testing_support::makeStoredRar4},
                           {"RAR5", testing_support::makeStoredRar5}};

// The last field stays empty here. Tests that need a header which disagrees with the data set
// declaredSize on the returned member.
RarMember file(const char* name, const QByteArray& data) {
    return RarMember{RarMember::Kind::File, name, data, {}};
}
RarMember folder(const char* name) {
    return RarMember{RarMember::Kind::Folder, name, {}, {}};
}
// A link's target travels in the field that holds the contents of an ordinary file.
RarMember linkMember(const char* name, const QByteArray& target) {
    return RarMember{RarMember::Kind::Symlink, name, target, {}};
}

// Gives each test a temporary directory of its own with two siblings in it: "tmp", where
// extraction may write, and "movies", where the archives lie. Keeping them apart lets a test
// demand that "tmp" is empty afterwards without the archive itself getting in the way.
class Archive : public ::testing::Test {
  protected:
    void SetUp() override {
        ASSERT_TRUE(QDir().mkpath(root()));
        ASSERT_TRUE(QDir().mkpath(source()));
    }

    QString root() const { return _dir.filePath(QStringLiteral("tmp")); }
    QString source() const { return _dir.filePath(QStringLiteral("movies")); }

    // Only the root is changed, so the bounds keep their defaults. Tests of a bound copy this and
    // tighten a single value.
    ArchiveExtractOptions options() const {
        ArchiveExtractOptions o;
        o.temporaryRoot = root();
        return o;
    }

    // The default name matters: the log lines that the tests look for quote "Movie.rar". A failed
    // write is an EXPECT because gtest's ASSERT macros need a function returning void; the test
    // therefore goes on after reporting it.
    QString writeArchive(const QByteArray& bytes, const QString& name = QStringLiteral("Movie.rar")) {
        const QString path = QDir(source()).filePath(name);
        EXPECT_TRUE(testing_support::writeBytes(path, bytes));
        return path;
    }

    // Every path under `folder`, relative to it, sorted.
    static QStringList tree(const QString& folder) {
        QStringList out;
        // Hidden and System make dot files and dangling links show up, so an "is empty" check also
        // covers those. Links are listed but not entered, as FollowSymlinks is not given.
        QDirIterator it(folder, QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden | QDir::System,
                        QDirIterator::Subdirectories);
        while (it.hasNext()) out << QDir(folder).relativeFilePath(it.next());
        // QDirIterator promises no order, and the callers compare with fixed lists.
        out.sort();
        return out;
    }

    // The marker tells a file that cannot be opened from one that is there but empty, and it
    // appears in the failure message.
    static QByteArray contents(const QString& path) {
        QFile f(path);
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<missing>");
    }

    // Deleted with the fixture, along with whatever a failed test left in it.
    QTemporaryDir _dir;
};

}  // namespace

TEST_F(Archive, ExtractsBothFormatsWithLowerCasedNames) {
    for (const Format& format : kFormats) {
        SCOPED_TRACE(format.name);
        // Each member covers a different rule: a mixed-case name, a folder member, a file whose
        // parent "Extras/Deep" has no member of its own, and a name with a leading "./" that must
        // vanish.
        const QString path =
            writeArchive(format.make({file("Movie.SUB", "subpictures"), folder("Extras"),
                                      file("Extras/Deep/Notes.TXT", "notes"), file("./plain", "p")}));
        auto archive = ExtractedArchive::extractRar(path, QStringLiteral("Movie"), options());
        ASSERT_TRUE(archive);
        const QString privatePath = archive->privatePath();
        // The private folder sits directly under the root. The root is resolved first because the
        // temporary directory may be reached through a link, and the extractor reports the
        // resolved path.
        EXPECT_EQ(QFileInfo(privatePath).path(), QFileInfo(root()).canonicalFilePath());
        EXPECT_TRUE(QFileInfo(privatePath).fileName().startsWith(ExtractedArchive::privateFolderPrefix()));
        // The folder name passed by the caller keeps its case; only the names of members are
        // lowered.
        EXPECT_EQ(archive->folderPath(), privatePath + QStringLiteral("/Movie"));
        struct stat st {};
        ASSERT_EQ(stat(QFile::encodeName(privatePath).constData(), &st), 0);
        // The mask drops the file type bits. What remains must be exactly 0700, so no other user
        // can list or enter the folder.
        EXPECT_EQ(st.st_mode & 0777, 0700u);

        EXPECT_EQ(tree(archive->folderPath()),
                  (QStringList{"extras", "extras/deep", "extras/deep/notes.txt", "movie.sub", "plain"}));
        EXPECT_EQ(contents(archive->folderPath() + QStringLiteral("/movie.sub")), "subpictures");
        EXPECT_EQ(contents(archive->folderPath() + QStringLiteral("/extras/deep/notes.txt")), "notes");
        // Counts members, not paths: the tree above has five entries, but "extras/deep" was
        // created only to hold notes.txt, which leaves three files and the folder "Extras".
        EXPECT_EQ(archive->writtenMembers(), 4);

        auto second = archive;  // shared: the folder lives until the last holder lets go
        archive.reset();
        EXPECT_TRUE(QFileInfo::exists(privatePath));
        second.reset();
        EXPECT_FALSE(QFileInfo::exists(privatePath));
        // The listing includes hidden files, so nothing at all may stay behind under the root, and
        // the next format starts from an empty one.
        EXPECT_TRUE(tree(root()).isEmpty());
    }
}

// A member that may not be written is skipped with a log line while the rest of the archive is
// still extracted. That differs from a broken bound, which refuses the archive as a whole.
TEST_F(Archive, HostileMembersAreNeverWrittenOutside) {
    const QString outside = _dir.filePath(QStringLiteral("outside"));
    ASSERT_TRUE(QDir().mkpath(outside));
    const QString absoluteTarget = _dir.filePath(QStringLiteral("absolute"));
    const QByteArray absoluteName = QFile::encodeName(absoluteTarget + QStringLiteral("/x"));
    for (const Format& format : kFormats) {
        SCOPED_TRACE(format.name);
        // A new capture for each format, since the skipped members are counted below and must not
        // add up over both passes.
        testing_support::LogCapture log;
        std::vector<RarMember> members = {
            file("../x", "dotdot"),
            file("a/../../y", "dotdot inside"),
            RarMember{RarMember::Kind::File, absoluteName, "absolute", {}},
            linkMember("evil", QFile::encodeName(outside)),
            file("evil/z", "through the link"),
            linkMember("up", "../../.."),
            file("movie.sub", "ok"),
        };
        // Hard links are tried in the RAR5 pass only, which is why the expected number of skipped
        // members depends on the format.
        if (format.make == testing_support::makeStoredRar5)
            members.push_back(RarMember{RarMember::Kind::HardLink, "hard", "movie.sub", {}});
        const QString path = writeArchive(format.make(members));
        auto archive = ExtractedArchive::extractRar(path, QStringLiteral("movie"), options());
        ASSERT_TRUE(archive);
        // The links were not made, so "evil/z" became an ordinary folder inside.
        EXPECT_EQ(tree(archive->folderPath()), (QStringList{"evil", "evil/z", "movie.sub"}));
        EXPECT_TRUE(tree(outside).isEmpty());
        EXPECT_FALSE(QFileInfo::exists(absoluteTarget));
        EXPECT_FALSE(QFileInfo::exists(_dir.filePath(QStringLiteral("x"))));
        EXPECT_FALSE(QFileInfo::exists(_dir.filePath(QStringLiteral("y"))));
        // The one entry is this archive's private folder. It holds on the second pass too, because
        // the first pass's handle went out of scope and took its folder along.
        EXPECT_EQ(QDir(root()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot).size(), 1);
        // Five skips are common to both formats: "../x", "a/../../y", the absolute name and the
        // links "evil" and "up". RAR5 adds "hard", which makes six.
        EXPECT_EQ(log.count(QStringLiteral("ERROR: ExtractedArchive: Skipping member")),
                  format.make == testing_support::makeStoredRar5 ? 6 : 5)
            << log.lines().join('\n').toStdString();
        EXPECT_TRUE(
            log.contains(QStringLiteral("Skipping member \"../x\" of \"Movie.rar\": name contains \"..\"")));
        EXPECT_TRUE(log.contains(
            QStringLiteral("Skipping member \"evil\" of \"Movie.rar\": links are not extracted")));
    }
}

// Passing a bound yields no handle, names the bound in the log and removes what was already
// written. The declared sizes and the bytes really unpacked both have to be held against the
// limit.
TEST_F(Archive, RefusesArchivesBeyondTheBounds) {
    for (const Format& format : kFormats) {
        SCOPED_TRACE(format.name);
        struct Case {
            const char* name;
            std::vector<RarMember> members;
            ArchiveExtractOptions options;
            const char* why;
        };
        ArchiveExtractOptions few = options();
        few.maxMembers = 3;
        ArchiveExtractOptions small = options();
        // Two members of 600 bytes each fit alone but reach 1200 together, so the bound has to
        // apply to the running total.
        small.maxUnpackedBytes = 1000;
        // The header admits to 10 bytes while 2000 are stored. A check of declared sizes alone
        // would let this through the limit of 1000.
        RarMember liar = file("liar.sub", QByteArray(2000, 'l'));
        liar.declaredSize = 10;  // the header understates the member
        RarMember huge = file("huge.sub", "tiny");
        // The cast comes before the shift because 5 << 30 does not fit a 32-bit int. Only four
        // bytes are stored, so the refusal must come from the claimed size, measured against the
        // default bound of 1073741824 bytes (1 GiB).
        huge.declaredSize = std::uint64_t(5) << 30;  // claims 5 GiB
        const std::vector<Case> cases = {
            {"a member claiming 5 GiB",
             {file("a.sub", "a"), huge},
             options(),
             "it unpacks to more than 1073741824 bytes"},
            {"too many members",
             {file("1", "1"), file("2", "2"), file("3", "3"), file("4", "4")},
             few,
             "it holds more than 3 members"},
            {"members adding up beyond the bound",
             {file("a", QByteArray(600, 'a')), file("b", QByteArray(600, 'b'))},
             small,
             "it unpacks to more than 1000 bytes"},
            {"a member larger than its header says", {liar}, small, "it unpacks to more than 1000 bytes"},
        };
        for (const Case& c : cases) {
            SCOPED_TRACE(c.name);
            // Two of the cases expect the same sentence, so a capture shared between them would
            // let one pass on the other's line.
            testing_support::LogCapture log;
            const QString path = writeArchive(format.make(c.members));
            EXPECT_FALSE(ExtractedArchive::extractRar(path, QStringLiteral("movie"), c.options));
            EXPECT_TRUE(
                log.contains(QStringLiteral("ERROR: ExtractedArchive: Refusing archive \"Movie.rar\": ") +
                             QLatin1String(c.why)))
                << log.lines().join('\n').toStdString();
            EXPECT_TRUE(tree(root()).isEmpty());  // what was written is gone
        }
    }
}

// An archive that cannot be opened gives no handle and leaves nothing under the root. One that
// opens but ends too early still gives a handle, holding the members that were complete.
TEST_F(Archive, UnreadableArchivesFailWithALine) {
    testing_support::LogCapture log;
    EXPECT_FALSE(ExtractedArchive::extractRar(writeArchive("this is no archive at all"), QStringLiteral("m"),
                                              options()));
    EXPECT_TRUE(
        log.contains(QStringLiteral("ERROR: ExtractedArchive: Unable to open archive \"Movie.rar\"")));
    EXPECT_FALSE(ExtractedArchive::extractRar(source() + QStringLiteral("/absent.rar"), QStringLiteral("m"),
                                              options()));
    EXPECT_TRUE(tree(root()).isEmpty());

    // A member cut short by the end of the archive is not left half written.
    for (const Format& format : kFormats) {
        SCOPED_TRACE(format.name);
        QByteArray bytes =
            format.make({file("first.sub", "complete"), file("second.sub", QByteArray(4000, 's'))});
        // The cut takes at most 2000 of the last member's 4000 bytes, so it ends inside that
        // member's data and "first.sub" before it stays whole.
        bytes.chop(2000);
        auto archive = ExtractedArchive::extractRar(writeArchive(bytes), QStringLiteral("m"), options());
        ASSERT_TRUE(archive);
        EXPECT_EQ(tree(archive->folderPath()), QStringList{"first.sub"});
        EXPECT_TRUE(log.contains(QStringLiteral("ERROR: ExtractedArchive: Unable to extract \"second.sub\"")))
            << log.lines().join('\n').toStdString();
    }
}

// An empty name, "." and ".." would not name a folder of their own below the private one, and
// "a/b" would name a nested one. Each is replaced by "archive", directly inside the private
// folder.
TEST_F(Archive, FolderNamesThatAreNoNamesBecomeArchive) {
    const QString path = writeArchive(testing_support::makeStoredRar5({file("a.sub", "a")}));
    for (const QString& name :
         {QString(), QStringLiteral("."), QStringLiteral(".."), QStringLiteral("a/b")}) {
        auto archive = ExtractedArchive::extractRar(path, name, options());
        ASSERT_TRUE(archive);
        EXPECT_EQ(QFileInfo(archive->folderPath()).fileName(), QStringLiteral("archive"));
        EXPECT_EQ(QFileInfo(archive->folderPath()).path(), archive->privatePath());
    }
}

// Extracting an archive also clears out leftovers under the same root. A folder goes only if it
// has the private prefix and a lock file that nobody holds; the folders set up here each fail or
// meet one part of that.
TEST_F(Archive, StaleFoldersOfEndedRunsAreSweptAway) {
    const QString prefix = ExtractedArchive::privateFolderPrefix();
    // A folder whose owner crashed: its lock file is there but nobody holds it.
    const QString stale = QDir(root()).filePath(prefix + QStringLiteral("stale01"));
    ASSERT_TRUE(QDir().mkpath(stale + QStringLiteral("/movie")));
    // An empty file is enough: what counts is whether a process holds a lock on it, and here none
    // does.
    ASSERT_TRUE(testing_support::writeBytes(stale + QStringLiteral("/.lock"), {}));
    ASSERT_TRUE(testing_support::writeBytes(stale + QStringLiteral("/movie/movie.sub"), "old"));
    // A folder being set up right now (no lock file yet), and folders that are not ours.
    const QString fresh = QDir(root()).filePath(prefix + QStringLiteral("fresh01"));
    ASSERT_TRUE(QDir().mkpath(fresh));
    // Lacks the prefix, so it must survive whatever its contents.
    const QString other = QDir(root()).filePath(QStringLiteral("someone-else"));
    ASSERT_TRUE(QDir().mkpath(other));

    const QString path = writeArchive(testing_support::makeStoredRar4({file("movie.sub", "new")}));
    // This handle has to stay in scope to the end of the test, since the second extraction must
    // find its folder in use.
    auto alive = ExtractedArchive::extractRar(path, QStringLiteral("movie"), options());
    ASSERT_TRUE(alive);
    EXPECT_FALSE(QFileInfo::exists(stale));
    EXPECT_TRUE(QFileInfo::exists(fresh));
    EXPECT_TRUE(QFileInfo::exists(other));

    // A folder in use by a living holder is left alone by the next extraction.
    auto next = ExtractedArchive::extractRar(path, QStringLiteral("movie"), options());
    ASSERT_TRUE(next);
    // The same archive and folder name still lead to a separate private folder for each
    // extraction.
    EXPECT_NE(next->privatePath(), alive->privatePath());
    EXPECT_EQ(contents(alive->folderPath() + QStringLiteral("/movie.sub")), "new");
}
