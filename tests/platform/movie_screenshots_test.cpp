// The screenshot file writer on a small file system of its own: a full disk and a read-only one
// leave no file behind (not even the part written), give the viewer's reason and log the
// system's; once there is room the same picture is written whole.

#include "platform/movie/movie_screenshots.h"

#include "support/small_file_system.h"
#include "support/test_support.h"

#include <QColor>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QRandomGenerator>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <sys/mount.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

using platform::MovieScreenshots;
using testing_support::LogCapture;
using testing_support::SmallFileSystem;

namespace {

// A picture whose PNG cannot be packed small: noise, 320x240.
QImage noise() {
    QImage image(320, 240, QImage::Format_RGB888);
    QRandomGenerator random(42);
    for (int y = 0; y < image.height(); ++y) {
        uchar* line = image.scanLine(y);
        for (int x = 0; x < image.width() * 3; ++x) line[x] = static_cast<uchar>(random.bounded(256));
    }
    return image;
}

}  // namespace

TEST(MovieScreenshots, AFullOrReadOnlyDiskLeavesNoFileAndSaysWhy) {
    if (::geteuid() != 0) GTEST_SKIP() << "mounting a small file system for the full disk needs root";
    // A frame of one colour packs into less than the file's write buffer: it reaches the disk
    // only when the file is closed.
    QImage plain(320, 240, QImage::Format_RGB888);
    plain.fill(QColor(0xcc, 0x33, 0x33));
    const QImage noisy = noise();
    struct Case {
        const char* name;
        const QImage& image;
        bool full;
        unsigned long flags;
        const char* said;
        const char* logged;
    } cases[] = {
        {"full, a large picture", noisy, true, 0, "the disk is full", "No space left on device"},
        {"full, a small picture", plain, true, 0, "the disk is full", "No space left on device"},
        {"read-only", noisy, false, MS_RDONLY, "cannot write Film 0-42-13.png", "Read-only file system"},
    };
    for (const Case& c : cases) {
        const QImage& image = c.image;
        SCOPED_TRACE(c.name);
        QTemporaryDir dir;
        const QString folder = dir.path();
        SmallFileSystem disk(folder, "size=1m");
        if (!disk.mounted()) GTEST_SKIP() << "cannot mount a tmpfs: " << disk.why().toStdString();
        if (c.full) {
            ASSERT_TRUE(disk.fill());
        }
        if (c.flags) {
            ASSERT_TRUE(disk.remount(c.flags)) << disk.why().toStdString();
        }
        const QStringList before = QDir(folder).entryList(QDir::Files | QDir::Hidden);

        LogCapture log;
        QString error;
        const QString path =
            MovieScreenshots::writePNG(image, folder, QStringLiteral("Film 0-42-13"), &error);
        EXPECT_TRUE(path.isEmpty()) << path.toStdString();
        EXPECT_EQ(error.toStdString(), c.said);
        EXPECT_EQ(log.count(QStringLiteral("ERROR: MovieScreenshots: cannot write \"") + folder +
                            QStringLiteral("/Film 0-42-13.png\": ") + QLatin1String(c.logged)),
                  1)
            << log.lines().join(u'\n').toStdString();
        EXPECT_EQ(log.lines().size(), 1);
        // Nothing of the picture is left, under its name or another.
        EXPECT_EQ(QDir(folder).entryList(QDir::Files | QDir::Hidden).join(u' ').toStdString(),
                  before.join(u' ').toStdString());

        // With room again, the same picture is written whole.
        if (c.flags) {
            ASSERT_TRUE(disk.remount(0)) << disk.why().toStdString();
        } else {
            ASSERT_TRUE(QFile::remove(folder + QStringLiteral("/filler")));
        }
        const QString written =
            MovieScreenshots::writePNG(image, folder, QStringLiteral("Film 0-42-13"), &error);
        EXPECT_EQ(written, folder + QStringLiteral("/Film 0-42-13.png"));
        EXPECT_EQ(QImage(written).convertToFormat(QImage::Format_RGB888), image);
    }
}
