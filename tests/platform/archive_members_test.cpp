// Archive members the extraction must not take as they come: RAR5 members that are encrypted
// or whose CRC does not match, names that differ only in case, names with control characters
// (escaped in the log), and the bound on the bytes of all extractions alive together.

#include "platform/system/archive.h"

#include "support/rar_writer.h"
#include "support/test_support.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using platform::ArchiveExtractOptions;
using platform::ExtractedArchive;
using testing_support::RarMember;

namespace {

RarMember file(const char* name, const QByteArray& data) {
    return RarMember{RarMember::Kind::File, name, data, {}};
}

class ArchiveMembers : public ::testing::Test {
  protected:
    void SetUp() override { ASSERT_TRUE(QDir().mkpath(root())); }
    QString root() const { return _dir.filePath(QStringLiteral("tmp")); }
    ArchiveExtractOptions options() const {
        ArchiveExtractOptions o;
        o.temporaryRoot = root();
        return o;
    }
    QString write(const QByteArray& bytes) {
        const QString path = _dir.filePath(QStringLiteral("Movie.rar"));
        EXPECT_TRUE(testing_support::writeBytes(path, bytes));
        return path;
    }
    QTemporaryDir _dir;
};

}  // namespace

TEST_F(ArchiveMembers, EncryptedAndDamagedRar5MembersAreRefusedWithALine) {
    const RarMember secret{RarMember::Kind::EncryptedFile, "secret.sub", "ciphertext bytes", {}};
    const RarMember damaged{RarMember::Kind::DamagedFile, "damaged.sub", "these bytes", {}};
    testing_support::LogCapture log;
    auto archive = ExtractedArchive::extractRar(
        write(testing_support::makeStoredRar5({file("good.sub", "fine"), secret, damaged})),
        QStringLiteral("Movie"), options());
    ASSERT_TRUE(archive);
    EXPECT_TRUE(QFileInfo::exists(archive->folderPath() + QStringLiteral("/good.sub")));
    EXPECT_FALSE(QFileInfo::exists(archive->folderPath() + QStringLiteral("/secret.sub")));
    EXPECT_FALSE(QFileInfo::exists(archive->folderPath() + QStringLiteral("/damaged.sub")));
    EXPECT_TRUE(log.contains(QStringLiteral("Skipping member \"secret.sub\" of \"Movie.rar\": encrypted")))
        << log.lines().join('\n').toStdString();
    EXPECT_TRUE(log.contains(QStringLiteral("Skipping member \"damaged.sub\" of \"Movie.rar\": damaged")))
        << log.lines().join('\n').toStdString();
}

TEST_F(ArchiveMembers, NamesDifferingOnlyInCaseKeepTheFirstAndControlCharactersAreEscaped) {
    const bool tracing = gTracingEnabled;
    gTracingEnabled = true;  // the line naming each member extracted
    for (auto make : {testing_support::makeStoredRar4, testing_support::makeStoredRar5}) {
        testing_support::LogCapture log;
        auto archive =
            ExtractedArchive::extractRar(write(make({file("Movie.SUB", "first"), file("movie.sub", "second"),
                                                     file("bad\nname\x01.sub", "x")})),
                                         QStringLiteral("Movie"), options());
        ASSERT_TRUE(archive);
        QFile kept(archive->folderPath() + QStringLiteral("/movie.sub"));
        ASSERT_TRUE(kept.open(QIODevice::ReadOnly));
        EXPECT_EQ(kept.readAll(), "first");
        EXPECT_TRUE(
            log.contains(QStringLiteral("Skipping member \"movie.sub\" of \"Movie.rar\": its name differs")))
            << log.lines().join('\n').toStdString();
        for (const QString& line : log.lines()) {
            EXPECT_FALSE(line.contains(QLatin1Char('\n')) || line.contains(QChar(1))) << line.toStdString();
        }
        EXPECT_TRUE(log.contains(QStringLiteral("bad\\nname\\u0001.sub")))
            << log.lines().join('\n').toStdString();
    }
    gTracingEnabled = tracing;
}

TEST_F(ArchiveMembers, TheExtractionsAliveTogetherAreBounded) {
    ArchiveExtractOptions bounded = options();
    bounded.maxTotalBytes = ExtractedArchive::bytesInUse() + 1500;
    const QString path = write(testing_support::makeStoredRar5({file("movie.sub", QByteArray(1000, 'p'))}));
    auto first = ExtractedArchive::extractRar(path, QStringLiteral("Movie"), bounded);
    ASSERT_TRUE(first);
    testing_support::LogCapture log;
    EXPECT_FALSE(ExtractedArchive::extractRar(path, QStringLiteral("Movie"), bounded));
    EXPECT_TRUE(log.contains(QStringLiteral("the extracted archives together would pass")));
    first.reset();
    EXPECT_TRUE(ExtractedArchive::extractRar(path, QStringLiteral("Movie"), bounded));
}
