// File names held as QStrings: every byte sequence comes back exactly, valid UTF-8 is what Qt
// makes of it, and the screen sees U+FFFD for what is not UTF-8.

#include "platform/core/file_names.h"

#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <fcntl.h>
#include <unistd.h>

#include <random>

namespace FileNames = platform::FileNames;

QT_BEGIN_NAMESPACE
static void PrintTo(const QString& s, std::ostream* os) {
    *os << '"' << s.toStdString() << '"';
}
QT_END_NAMESPACE

namespace {

QString units(std::initializer_list<char16_t> codes) {
    QString out;
    for (char16_t c : codes) out += QChar(c);
    return out;
}

QString hex(const QByteArray& bytes) {
    return QString::fromLatin1(bytes.toHex(' '));
}

// Bytes that lead, continue or break UTF-8 sequences, and the bounds between them.
const unsigned char kEdges[] = {0x00, 0x2F, 0x41, 0x7F, 0x80, 0x8F, 0x90, 0x9F, 0xA0, 0xBF,
                                0xC0, 0xC1, 0xC2, 0xDF, 0xE0, 0xE1, 0xEC, 0xED, 0xEE, 0xEF,
                                0xF0, 0xF1, 0xF4, 0xF5, 0xF7, 0xF8, 0xFB, 0xFC, 0xFE, 0xFF};

void expectRoundTrip(const QByteArray& bytes) {
    const QString path = FileNames::decode(bytes);
    ASSERT_EQ(FileNames::encode(path), bytes) << hex(bytes).toStdString();
    // What is valid UTF-8 reads as Qt reads it and holds no escape; the rest holds one.
    const bool valid = QString::fromUtf8(bytes).toUtf8() == bytes && !bytes.contains("\xef\xbf\xbd");
    if (valid) {
        ASSERT_EQ(path, QString::fromUtf8(bytes)) << hex(bytes).toStdString();
        ASSERT_FALSE(FileNames::hasEscapes(path)) << hex(bytes).toStdString();
    }
}

}  // namespace

TEST(FileNames, EveryByteSequenceComesBackExactly) {
    // Every sequence of one and two bytes.
    for (int a = 0; a < 256; ++a) {
        for (int b = -1; b < 256; ++b) {
            QByteArray bytes(1, static_cast<char>(a));
            if (b >= 0) bytes += static_cast<char>(b);
            expectRoundTrip(bytes);
        }
    }
    // Every sequence of four of the edge bytes, and an ASCII letter before and after.
    const int n = static_cast<int>(std::size(kEdges));
    for (int i = 0; i < n * n * n * n; ++i) {
        QByteArray bytes("a");
        for (int k = 0, rest = i; k < 4; ++k, rest /= n) bytes += static_cast<char>(kEdges[rest % n]);
        bytes += 'z';
        expectRoundTrip(bytes);
    }
    // Longer random ones (a fixed seed: the same every run).
    std::mt19937 random(29);
    for (int i = 0; i < 20000; ++i) {
        QByteArray bytes(static_cast<qsizetype>(random() % 24), '\0');
        for (char& c : bytes) c = static_cast<char>(random() % 256);
        expectRoundTrip(bytes);
    }
}

TEST(FileNames, ValidUTF8IsDecodedAndEncodedAsQtDoes) {
    for (char32_t code = 1; code <= 0x10FFFF; ++code) {
        if (code >= 0xD800 && code <= 0xDFFF) continue;
        const QString text = QString::fromUcs4(&code, 1) + QStringLiteral("/x");
        const QByteArray bytes = text.toUtf8();
        ASSERT_EQ(FileNames::decode(bytes), text) << static_cast<unsigned>(code);
        ASSERT_EQ(FileNames::encode(text), bytes) << static_cast<unsigned>(code);
    }
    const QString names[] = {QStringLiteral("/movies/\u00e9t\u00e9 \u6771 \U0001F3AC.mkv"),
                             QStringLiteral("/movies/two\nlines.mp4"), QString()};
    for (const QString& name : names) {
        EXPECT_EQ(FileNames::encode(name), QFile::encodeName(name));
        EXPECT_EQ(FileNames::decode(QFile::encodeName(name)), name);
        EXPECT_EQ(FileNames::forDisplay(name), name);
        EXPECT_EQ(FileNames::urlText(QUrl::fromLocalFile(name)), QUrl::fromLocalFile(name).toString());
    }
    // A lone surrogate that is no escape is written as Qt writes it.
    const QString lone = QStringLiteral("a") + QChar(0xD800) + QChar(0xDC41) + QStringLiteral("b");
    EXPECT_EQ(FileNames::encode(lone), lone.toUtf8());
}

TEST(FileNames, NamesThatAreNotUTF8AreEscapedShownAsReplacementsAndFoundByTheirBytes) {
    const QByteArray bytes = "/movies/non-utf8-\351\377.mp4";
    const QString path = FileNames::decode(bytes);
    EXPECT_EQ(path,
              QStringLiteral("/movies/non-utf8-") + QChar(0xDCE9) + QChar(0xDCFF) + QStringLiteral(".mp4"));
    EXPECT_TRUE(FileNames::hasEscapes(path));
    EXPECT_EQ(FileNames::forDisplay(path), QStringLiteral("/movies/non-utf8-\ufffd\ufffd.mp4"));
    // Overlong forms, encoded surrogates and a cut-off sequence are bytes, not characters.
    EXPECT_EQ(FileNames::decode("\xc0\xaf"), units({0xDCC0, 0xDCAF}));
    EXPECT_EQ(FileNames::decode("\xed\xb3\xa9"), units({0xDCED, 0xDCB3, 0xDCA9}));
    EXPECT_EQ(FileNames::decode("\xe2\x82"), units({0xDCE2, 0xDC82}));

    // The saved records' URL text: the bytes percent-escaped, and back.
    const QUrl url = QUrl::fromLocalFile(path);
    EXPECT_EQ(FileNames::urlText(url), QStringLiteral("file:///movies/non-utf8-%E9%FF.mp4"));
    EXPECT_EQ(FileNames::urlFromText(FileNames::urlText(url)).toLocalFile(), path);
    EXPECT_EQ(FileNames::urlFromText(QStringLiteral("file:///movies/a%20b.mp4")).toLocalFile(),
              QStringLiteral("/movies/a b.mp4"));
    EXPECT_EQ(FileNames::urlFromText(QStringLiteral("https://example.invalid/a%E9")).toString(),
              QStringLiteral("https://example.invalid/a%E9"));
    EXPECT_FALSE(FileNames::urlFromText(QStringLiteral("no url")).isValid() &&
                 !FileNames::urlFromText(QStringLiteral("no url")).scheme().isEmpty());

    // The file is found by its bytes.
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QByteArray native = QFile::encodeName(dir.path()) + "/non-utf8-\351\377.mp4";
    const int fd = ::open(native.constData(), O_WRONLY | O_CREAT, 0600);
    ASSERT_GE(fd, 0);
    ASSERT_EQ(::write(fd, "abc", 3), 3);
    ::close(fd);
    struct stat st = {};
    ASSERT_TRUE(FileNames::status(FileNames::decode(native), &st));
    EXPECT_EQ(st.st_size, 3);
    EXPECT_TRUE(FileNames::isReadable(FileNames::decode(native)));
    EXPECT_FALSE(FileNames::status(QFile::decodeName(native), &st)) << "Qt's own decoding loses the name";
    // Opened by its bytes, it is read and still reports its name (for the log lines).
    QFile file;
    ASSERT_TRUE(FileNames::openForReading(&file, FileNames::decode(native)));
    EXPECT_EQ(file.readAll(), QByteArray("abc"));
    EXPECT_EQ(file.objectName(), FileNames::decode(native));
    file.close();
    EXPECT_EQ(::unlink(native.constData()), 0);
}
