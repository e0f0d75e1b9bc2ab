// The data file of an index packed in a RAR archive beside it: found whatever the case of its
// name, deleted with the last holder of the index, and hostile archives never writing outside
// their private folder.

#include "subtitles/vobsub/vobsub_info.h"

#include "platform/system/archive.h"
#include "subtitles/vobsub/vobsub_packet.h"
#include "support/rar_writer.h"
#include "support/test_support.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using testing_support::RarMember;

namespace {

RarMember member(const char* name, const QByteArray& data) {
    return RarMember{RarMember::Kind::File, name, data, {}};
}

// A fixture that can't be opened comes back as empty data, not as a failure, so a missing file
// shows up only in the checks that use it.
QByteArray fixture(const char* name) {
    QFile f(testing_support::dataPath(QStringLiteral("subtitles/vobsub/") + QLatin1String(name)));
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// Extraction goes to the temporary directory; here it is a folder of the test's own.
class VobSubArchive : public ::testing::Test {
  protected:
    void SetUp() override {
        // Saved before the first assertion: TearDown runs even when SetUp fails, and it must have
        // the real old value to put back.
        _oldTmp = qgetenv("TMPDIR");
        ASSERT_TRUE(QDir().mkpath(tmp()));
        ASSERT_TRUE(QDir().mkpath(movies()));
        // Set after the folder exists, so that extraction finds a usable temporary directory.
        qputenv("TMPDIR", QFile::encodeName(tmp()));
    }
    void TearDown() override {
        // An unset variable and an empty one look the same here, and both end up unset. This runs
        // before _dir is destroyed, so TMPDIR does not go on naming a deleted folder.
        if (_oldTmp.isEmpty())
            qunsetenv("TMPDIR");
        else
            qputenv("TMPDIR", _oldTmp);
    }

    QString tmp() const { return _dir.filePath(QStringLiteral("tmp")); }
    QString movies() const { return _dir.filePath(QStringLiteral("movies")); }

    // Writes movies/NAME.idx (the index of one.idx) and movies/NAME.rar.
    QString writePair(const QString& name, const QByteArray& archive) {
        const QString base = QDir(movies()).filePath(name);
        // EXPECT is used because ASSERT can't return from a function that gives back a value; the
        // path is returned even when a write failed.
        EXPECT_TRUE(testing_support::writeBytes(base + QStringLiteral(".idx"), fixture("one.idx")));
        EXPECT_TRUE(testing_support::writeBytes(base + QStringLiteral(".rar"), archive));
        return base + QStringLiteral(".idx");
    }

    // Every path under the test's folder, outside the private extraction folders.
    QStringList everythingOutsidePrivateFolders() const {
        // Gives paths relative to the test's folder. "tmp" itself stays in the list, since only
        // paths starting with "tmp/" and the private prefix are left out. Hidden and System
        // entries are asked for so that dot files and dangling links are seen too.
        QStringList out;
        QDirIterator it(_dir.path(), QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden | QDir::System,
                        QDirIterator::Subdirectories);
        while (it.hasNext()) {
            const QString path = QDir(_dir.path()).relativeFilePath(it.next());
            if (!path.startsWith(QStringLiteral("tmp/") + platform::ExtractedArchive::privateFolderPrefix()))
                out << path;
        }
        // Directory order is not specified, so the list is sorted to be compared with a fixed one.
        out.sort();
        return out;
    }

    // Deletes the whole tree, both folders included, when the fixture is destroyed.
    QTemporaryDir _dir;
    QByteArray _oldTmp;
};

}  // namespace

// The index is Movie.idx while the members are Movie.SUB and MOVIE.Sub, so an exact comparison of
// names would find neither. Each archive also holds a decoy: a text file placed first, or another
// .SUB placed second, so that taking the first member or just any .SUB is not enough for both
// formats.
TEST_F(VobSubArchive, FindsTheDataFileWhateverTheCaseOfItsName) {
    const QByteArray sub = fixture("one.sub");
    const std::pair<const char*, QByteArray> archives[] = {
        {"RAR4",
         testing_support::makeStoredRar4({member("README.TXT", "read me"), member("Movie.SUB", sub)})},
        {"RAR5",
         testing_support::makeStoredRar5({member("MOVIE.Sub", sub), member("OTHER.SUB", "not this one")})},
    };
    for (const auto& [format, bytes] : archives) {
        SCOPED_TRACE(format);
        auto info = CNVobSubInfo::infoWithFile(writePair(QStringLiteral("Movie"), bytes));
        ASSERT_TRUE(info);
        const QString folder = info->tempPath();
        ASSERT_FALSE(folder.isEmpty());
        // The folder keeps the spelling of the index's name, while the extracted file is expected
        // in lower case below.
        EXPECT_TRUE(folder.endsWith(QStringLiteral("/Movie/")));
        // Compared with the canonical path because the reported folder has its symbolic links
        // resolved, which matters where the temporary directory is reached through a link.
        EXPECT_TRUE(folder.startsWith(QFileInfo(tmp()).canonicalFilePath() + QLatin1Char('/')));
        EXPECT_EQ(info->subPath(), folder + QStringLiteral("movie.sub"));

        // The extracted file is the real data: its first subpicture decodes.
        QFile data(info->subPath());
        ASSERT_TRUE(data.open(QIODevice::ReadOnly));
        const auto packet = CNVobSubPacket::packetWithFile(&data, info->streams()[0].subPos()[0], 0);
        ASSERT_TRUE(packet);
        EXPECT_FALSE(packet->decodeWithInfo(*info).isNull());
        data.close();

        // Deleted with the last holder of the index, not before.
        auto otherHolder = info;
        info.reset();
        EXPECT_TRUE(QFileInfo::exists(folder));
        otherHolder.reset();
        EXPECT_FALSE(QFileInfo::exists(folder));
        // Looks at the parent as well: a directory made around the extraction folder and left
        // behind would not be caught by the check above.
        EXPECT_TRUE(QDir(tmp()).isEmpty());
    }
}

// Opens the same index twice, first with no data file anywhere and then with movie.sub beside it.
// The archive is there both times, so the second half shows that a useless archive does not hide
// the loose file.
TEST_F(VobSubArchive, AnArchiveWithoutDataFileFallsBackToTheOneBeside) {
    testing_support::LogCapture log;
    const QString idx =
        writePair(QStringLiteral("movie"), testing_support::makeStoredRar5({member("notes.txt", "x")}));
    auto info = CNVobSubInfo::infoWithFile(idx);
    ASSERT_TRUE(info);
    EXPECT_TRUE(info->subPath().isEmpty());
    EXPECT_TRUE(log.contains(QStringLiteral("ERROR: CNVobSubInfo: Unable to find SUB file at ")));
    EXPECT_TRUE(QDir(tmp()).isEmpty());  // nothing of use was kept

    // Written only now, since the first opening needs it to be absent.
    ASSERT_TRUE(testing_support::writeBytes(QDir(movies()).filePath(QStringLiteral("movie.sub")),
                                            fixture("one.sub")));
    info = CNVobSubInfo::infoWithFile(idx);
    ASSERT_TRUE(info);
    EXPECT_EQ(info->subPath(), QDir(movies()).filePath(QStringLiteral("movie.sub")));
}

// Four members try to reach beyond the extraction folder: by a parent path, by an absolute path,
// by a symbolic link to the movies folder, and by a file name that goes through that link. The
// genuine movie.sub comes last, so it is found only if the ones before it do not stop the
// extraction.
TEST_F(VobSubArchive, HostileArchivesStayInsideTheirFolder) {
    const QString absolute = _dir.filePath(QStringLiteral("absolute-target/x"));
    const QByteArray sub = fixture("one.sub");
    auto hostile = [&](bool withHuge) {
        std::vector<RarMember> members = {
            member("../x", "dotdot"),
            RarMember{RarMember::Kind::File, QFile::encodeName(absolute), "absolute", {}},
            RarMember{RarMember::Kind::Symlink,
                      "link.sub",
                      QFile::encodeName(_dir.filePath(QStringLiteral("movies"))),
                      {}},
            member("link.sub/movie.idx", "overwrite the index through the link"),
            member("movie.sub", sub),
        };
        if (withHuge) {
            RarMember huge = member("huge.bin", "small");
            // Declares 8 GiB for a member with 5 bytes of data. The cast comes before the shift
            // because 8 << 30 does not fit in an int.
            huge.declaredSize = std::uint64_t(8) << 30;
            members.push_back(huge);
        }
        return members;
    };
    // In sorted order, as the helper returns it. A file written through the absolute path would
    // add "absolute-target" entries.
    const QStringList expectedOutside = {"movies", "movies/movie.idx", "movies/movie.rar", "tmp"};

    // The same members go through both writers, so the expectations below hold for either format.
    for (const auto make : {testing_support::makeStoredRar4, testing_support::makeStoredRar5}) {
        // Without the huge member the index opens, with the data file from the archive.
        {
            testing_support::LogCapture log;
            const QString idx = writePair(QStringLiteral("movie"), make(hostile(false)));
            auto info = CNVobSubInfo::infoWithFile(idx);
            ASSERT_TRUE(info);
            EXPECT_EQ(info->subPath(), info->tempPath() + QStringLiteral("movie.sub"));
            // Checked while info is alive, when the private folder still exists and has to be left
            // out by its prefix.
            EXPECT_EQ(everythingOutsidePrivateFolders(), expectedOutside);
            QFile index(idx);
            ASSERT_TRUE(index.open(QIODevice::ReadOnly));
            // The list of paths would not show an index overwritten in place, so its content is
            // compared too.
            EXPECT_EQ(index.readAll(), fixture("one.idx"));
            // The capture is local to this block, so the count covers one opening only. It depends
            // on the list of members above and may change with it.
            EXPECT_EQ(log.count(QStringLiteral("ERROR: ExtractedArchive: Skipping member")), 3);
        }
        // The block above has ended and released the index, so its private folder must be gone by
        // now.
        EXPECT_TRUE(QDir(tmp()).isEmpty());
        // With it the archive is refused as a whole, with a clear line; the index still opens.
        {
            testing_support::LogCapture log;
            auto info = CNVobSubInfo::infoWithFile(writePair(QStringLiteral("movie"), make(hostile(true))));
            ASSERT_TRUE(info);
            // Empty although movie.sub comes before the huge member: nothing of a refused archive
            // is used.
            EXPECT_TRUE(info->subPath().isEmpty());
            EXPECT_TRUE(
                log.contains(QStringLiteral("ERROR: ExtractedArchive: Refusing archive \"movie.rar\"")));
            EXPECT_EQ(everythingOutsidePrivateFolders(), expectedOutside);
            // Here info is still held, so an empty directory means that the refusal itself left
            // nothing behind, not that a release tidied up.
            EXPECT_TRUE(QDir(tmp()).isEmpty());
        }
    }
}
