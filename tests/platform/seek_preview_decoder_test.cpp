// The seek previews' decoder opens the file by its bytes: a movie whose name is not UTF-8 is
// previewed as one whose name is.

#include "platform/movie/seek_preview_decoder.h"

#include "platform/core/file_names.h"

#include "support/native_files.h"
#include "support/test_support.h"

#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

TEST(SeekPreviewDecoder, AMovieIsPreviewedWhateverBytesItsNameHolds) {
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    testing_support::NativeFiles files;
    for (const char* name : {"/plain.mp4", "/non-utf8-\351\377.mp4"}) {
        SCOPED_TRACE(name);
        const QByteArray native = QFile::encodeName(dir.path()) + name;
        ASSERT_TRUE(files.copy(testing_support::mediaPath(QStringLiteral("blue.mp4")), native));
        const QString path = platform::FileNames::decode(native);
        platform::SeekPreviewDecoder decoder;
        QImage picture;
        QObject::connect(&decoder, &platform::SeekPreviewDecoder::previewReady,
                         [&](const QString& from, int second, const QImage& image) {
                             if (from == path && second == 1) picture = image;
                         });
        decoder.setFile(path);
        decoder.request(1);
        ASSERT_TRUE(
            testing_support::waitUntil([&] { return !picture.isNull(); }, testing_support::kEventDeadline));
        const QRgb middle = picture.pixel(picture.width() / 2, picture.height() / 2);
        EXPECT_NEAR(qRed(middle), 0x33, 24);
        EXPECT_NEAR(qGreen(middle), 0x66, 24);
        EXPECT_NEAR(qBlue(middle), 0xcc, 24);
    }
}
