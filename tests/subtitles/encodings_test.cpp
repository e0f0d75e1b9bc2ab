// String encodings: the table, the decoding operations, byte-order marks, "Automatic", and
// language names.

#include "subtitles_test_support.h"

#include "subtitles/string_encodings.h"

#include <QFile>
#include <QLocale>
#include <QTemporaryDir>

using subtitles_test::fixture;
using subtitles_test::SubtitlesTest;

namespace {

// Follows encoding numbers down to decoded subtitle text: the shared table relating numbers,
// display names and charset names, the helpers that convert bytes, then whole files loaded under a
// default encoding and read again through setEncoding(). The file tests write the default into the
// fixture's store before they load. Language names come last and depend on the process-wide
// default QLocale. The two sentences here are the first entries of the encoded fixtures, so a
// wrong converter shows as a mismatch.
const QString kCzech = QStringLiteral("Příliš žluťoučký kůň úpěl ďábelské ódy.");
const QString kRussian = QStringLiteral("Съешь же ещё этих мягких французских булок.");

// These numbers are what the defaults store holds for the subtitle encoding, so changing one would
// give an already saved setting another meaning.
TEST(StringEncodings, TableHasStableNumbersAndNames) {
    const auto& table = KTStringEncodings::sharedManager()->availableEncodings();
    EXPECT_GE(table.size(), 40);
    const auto* encodings = KTStringEncodings::sharedManager();
    EXPECT_EQ(encodings->encodingForLocalizedEncodingName("Automatic"), kCNAutomaticStringEncoding);
    EXPECT_EQ(encodings->encodingForLocalizedEncodingName("Western (Windows Latin 1)"), 12u);
    EXPECT_EQ(encodings->encodingForLocalizedEncodingName("Cyrillic (Windows)"), 11u);
    EXPECT_EQ(encodings->encodingForLocalizedEncodingName("Central European (Windows Latin 2)"), 15u);
    EXPECT_EQ(encodings->encodingForLocalizedEncodingName("Unicode (UTF-8)"), 4u);
    EXPECT_EQ(encodings->encodingForLocalizedEncodingName("Cyrillic (KOI8-R)"), 0x80000A02u);
    // An empty name and an unknown one both give the invalid number, not Automatic.
    EXPECT_EQ(encodings->encodingForLocalizedEncodingName(""), kCNInvalidStringEncoding);
    EXPECT_EQ(encodings->encodingForLocalizedEncodingName("Klingon (pIqaD)"), kCNInvalidStringEncoding);
    struct Number {
        uint32_t number;
        const char* charset;
    };
    const Number numbers[] = {{1, "ASCII"},
                              {3, "EUC-JP"},
                              {4, "UTF-8"},
                              {5, "ISO-8859-1"},
                              {8, "CP932"},
                              {9, "ISO-8859-2"},
                              {10, "UTF-16"},
                              {11, "CP1251"},
                              {12, "CP1252"},
                              {15, "CP1250"},
                              {30, "MACINTOSH"},
                              {0x80000A02u, "KOI8-R"},
                              {0x80000632u, "GB18030"},
                              {0x80000A03u, "BIG5"},
                              {0x80000940u, "EUC-KR"},
                              {0x80000505u, "CP1255"}};
    // Compares the characters, not the pointers, of the two C strings.
    for (const Number& n : numbers)
        EXPECT_STREQ(KTStringEncodings::charsetOfStringEncoding(n.number), n.charset);
    // Aliases are accepted on the way in, so a round trip need not give the same name back:
    // "WINDOWS-1250" becomes 15, whose charset is "CP1250", and "SHIFT_JIS" becomes 8, which is
    // "CP932".
    EXPECT_EQ(KTStringEncodings::encodingForCharsetName("WINDOWS-1250"), 15u);
    EXPECT_EQ(KTStringEncodings::encodingForCharsetName("UHC"), 0x80000422u);
    EXPECT_EQ(KTStringEncodings::encodingForCharsetName("SHIFT_JIS"), 8u);
}

TEST(StringEncodings, RegisteredDefaultIsAutomatic) {
    platform::UserDefaults defaults{QString()};
    CNUserDefaults::registerAndMigrate(&defaults, 1);
    // The cast brings the stored integer to the unsigned type of the encoding numbers, some of
    // which have the top bit set.
    EXPECT_EQ(static_cast<uint32_t>(defaults.integerForKey(CNSubtitlesDefaultEncoding)),
              kCNAutomaticStringEncoding);
}

TEST(StringEncodings, UnnamedNumberIsLoggedOnceAndLeftOut) {
    testing_support::LogCapture log;
    // The unknown number sits between two known ones to show that it is skipped without ending the
    // list, and that the order asked for is kept.
    const QStringList names =
        KTStringEncodings::sharedManager()->localizedNamesOfStringEncodings({12, 0x12345678u, 11});
    EXPECT_EQ(names, QStringList({"Western (Windows Latin 1)", "Cyrillic (Windows)"}));
    // The log prints the number in decimal: 0x12345678 is 305419896. The two spaces after
    // "Invalid" belong to the message and must match.
    EXPECT_EQ(log.count("ERROR: KTStringEncodings: Invalid  encoding in the list: 305419896"), 1);
    EXPECT_EQ(log.lines().size(), 1);
}

TEST(StringEncodings, DecodingIsAllOrNothing) {
    QString text = QStringLiteral("kept");
    // 0xC3 opens a two-byte sequence, but 0x28 is a plain "(" and cannot continue it. A failed
    // call must leave the text as it was, with no part of the bytes added.
    EXPECT_FALSE(appendBytes(text, "\xC3\x28", 2, kCNUTF8StringEncoding));
    EXPECT_FALSE(appendBytes(text, "\xED\xA0\x80", 3, kCNUTF8StringEncoding));  // a surrogate
    EXPECT_EQ(text, "kept");
    // The length counts bytes, not characters: a space plus the two bytes of "é" make 3.
    EXPECT_TRUE(appendBytes(text, " \xC3\xA9", 3, kCNUTF8StringEncoding));
    EXPECT_TRUE(appendBytes(text, " \xD0\xEE", 3, kCNWindowsCP1251StringEncoding));
    EXPECT_EQ(text, QStringLiteral("kept é Ро"));
    EXPECT_FALSE(appendBytes(text, "x", 1, kCNAutomaticStringEncoding));  // no converter
    EXPECT_TRUE(stringWithData(QByteArray("\xFF", 1), kCNUTF8StringEncoding).isNull());
    // QString treats null and empty as equal, so this comparison alone could not tell a failure
    // from empty input. The null check on the next line does: failed decoding gives a null string,
    // empty data an empty one that is not null.
    EXPECT_EQ(stringWithData(QByteArray(), kCNUTF8StringEncoding), QStringLiteral(""));
    EXPECT_FALSE(stringWithData(QByteArray(), kCNUTF8StringEncoding).isNull());
    // Encoding, unlike decoding, is not all or nothing: the sign that Windows CP1251 lacks becomes
    // "?" and the rest is kept.
    EXPECT_EQ(dataUsingEncoding(QStringLiteral("Ро ☺"), kCNWindowsCP1251StringEncoding),
              QByteArray("\xD0\xEE ?"));
}

// The one-byte code pages decode through a byte table: a byte the code page lacks costs only
// itself (U+FFFD), in the middle of a line or alone; UTF-8 stays all or nothing.
TEST(StringEncodings, OneByteCodePagesReplaceTheBytesTheyLack) {
    struct Case {
        const char* bytes;
        uint32_t encoding;
        QString text;
    };
    const Case cases[] = {
        {"Caf\xE9 \x81 ok", kCNWindowsCP1252StringEncoding, QStringLiteral("Caf\u00e9 \ufffd ok")},
        {"\x81", kCNWindowsCP1252StringEncoding, QStringLiteral("\ufffd")},
        {"\xD0\xEE\x98\xEE", kCNWindowsCP1251StringEncoding, QStringLiteral("\u0420\u043e\ufffd\u043e")},
        {"\x8D\x8F\x90\x9D", kCNWindowsCP1252StringEncoding, QStringLiteral("\ufffd\ufffd\ufffd\ufffd")},
        {"\xE9t\xE9", kCNWindowsCP1252StringEncoding, QStringLiteral("\u00e9t\u00e9")},
    };
    for (const Case& c : cases) {
        QString text = QStringLiteral(">");
        EXPECT_TRUE(appendBytes(text, c.bytes, strlen(c.bytes), c.encoding)) << c.bytes;
        EXPECT_EQ(text, QStringLiteral(">") + c.text) << c.bytes;
    }
    QString text = QStringLiteral("kept");
    EXPECT_FALSE(appendBytes(text, "Caf\xE9", 4, kCNUTF8StringEncoding));
    EXPECT_EQ(text, "kept");
}

// A detected multibyte encoding whose decoding shows private-use or replacement characters
// gives way to one of its family that decodes the bytes cleanly; a clean one stays.
TEST(StringEncodings, DetectionPrefersTheCleanMemberOfAFamily) {
    const QByteArray big5("\xA7\xDA\xAD\xCC\xA8\xAB\xA7\x61\xA1\x41\xA6\x6E\xB6\xDC\xA1\x48");
    const QByteArray gb("\xCE\xD2\xC3\xC7\xD7\xDF\xB0\xC9\xA3\xAC\xBA\xC3\xC2\xF0\xA3\xBF");
    const QByteArray sjis("\x83\x7C\x83\x62\x83\x76\x83\x52\x81\x5B\x83\x93");
    constexpr uint32_t kGB18030 = 0x80000632u;
    constexpr uint32_t kBig5 = 0x80000A03u;
    struct Case {
        uint32_t detected;
        QByteArray bytes;
        uint32_t chosen;
    };
    const Case cases[] = {
        {kGB18030, big5, kBig5},  // Big 5 read as GB 18030 shows private-use characters
        {kGB18030, gb, kGB18030},
        {kBig5, big5, kBig5},
        {kCNShiftJISStringEncoding, sjis, kCNShiftJISStringEncoding},
        {kCNWindowsCP1251StringEncoding, big5, kCNWindowsCP1251StringEncoding},  // no family
    };
    for (const Case& c : cases) {
        EXPECT_EQ(
            KTStringEncodings::cleanestOfFamily(c.detected, c.bytes.constData(), size_t(c.bytes.size())),
            c.chosen)
            << c.detected;
    }
}

class FileEncodings : public SubtitlesTest {
  protected:
    // The number has to be in the store before load(), which takes no encoding of its own.
    std::shared_ptr<CNSubtitles> loadWith(const char* name, uint32_t encoding) {
        defaults()->setInteger(encoding, CNSubtitlesDefaultEncoding);
        return load(name);
    }
};

TEST_F(FileEncodings, DecodeWithTheNumberOrAutomatic) {
    struct Case {
        const char* file;
        uint32_t setting;
        // What encoding() reports after loading: the encoding really used, so Automatic never
        // appears in this column.
        uint32_t used;
        QString firstText;
    };
    const Case cases[] = {
        {"cp1250.srt", 15, 15, kCzech},
        {"cp1250.srt", kCNAutomaticStringEncoding, 15, kCzech},
        {"cp1251.srt", 11, 11, kRussian},
        {"cp1251.srt", kCNAutomaticStringEncoding, 11, kRussian},
        // Byte-order marks win over the setting; the mark is not part of the first line.
        {"utf16le_bom.srt", 12, kCNUTF16LittleEndianStringEncoding, kRussian},
        {"utf16be_bom.srt", 12, kCNUTF16BigEndianStringEncoding, kCzech},
        {"utf8_bom.srt", 11, kCNUTF8StringEncoding, kCzech},
        {"utf8_bom.txt", 12, kCNUTF8StringEncoding, "Hello"},
        // UTF-16 without a mark: told by its NUL bytes, or chosen.
        {"utf16le_nobom.srt", kCNAutomaticStringEncoding, kCNUTF16LittleEndianStringEncoding, kCzech},
        {"utf16le_nobom.srt", kCNUTF16LittleEndianStringEncoding, kCNUTF16LittleEndianStringEncoding, kCzech},
        {"srt_basic.srt", kCNAutomaticStringEncoding, kCNUTF8StringEncoding, "Hello\nworld"},
    };
    for (const Case& c : cases) {
        auto stream = loadWith(c.file, c.setting);
        ASSERT_TRUE(stream) << c.file;
        EXPECT_EQ(stream->encoding(), c.used) << c.file;
        // Asserted, not just expected, because the entries are indexed right after it.
        ASSERT_GE(stream->count(), 2u) << c.file;
        EXPECT_EQ(stream->subtitles()[0]->text(), c.firstText) << c.file;
        // Apart from srt_basic.srt, the .srt files in the table share one layout of three entries,
        // the third starting at 7000 ms. Wrapping the names in QByteArray compares their text, not
        // their addresses.
        if (QByteArray(c.file).endsWith(".srt") && c.file != QByteArray("srt_basic.srt")) {
            EXPECT_EQ(stream->count(), 3u) << c.file;
            EXPECT_EQ(stream->subtitles()[2]->start(), 7000) << c.file;
        }
    }
}

TEST_F(FileEncodings, SetEncodingReadsTheTextsAgain) {
    // Read as Windows Latin 1 first: garbled, but every line decodes.
    auto stream = loadWith("cp1251.srt", kCNWindowsCP1252StringEncoding);
    ASSERT_TRUE(stream);
    ASSERT_EQ(stream->count(), 3u);
    EXPECT_NE(stream->subtitles()[0]->text(), kRussian);
    // This lookup also moves the stream's current entry to the one starting at 4000, which is what
    // the checks after setEncoding() look for.
    EXPECT_EQ(stream->subtitleForTime(4500)->start(), 4000);
    stream->setEncoding(kCNWindowsCP1251StringEncoding);
    EXPECT_EQ(stream->encoding(), kCNWindowsCP1251StringEncoding);
    EXPECT_EQ(stream->subtitles()[0]->text(), kRussian);
    // The cache stays on the entry that was on screen.
    ASSERT_TRUE(stream->current());
    EXPECT_EQ(stream->current()->start(), 4000);
    EXPECT_TRUE(stream->current()->text().startsWith(QStringLiteral("Да выпей")));

    // As UTF-8 no text line decodes and no entry is left; choosing the right encoding brings
    // them back.
    auto utf8 = loadWith("cp1251.srt", kCNUTF8StringEncoding);
    // A stream is found even though no text decodes: the entry numbers and timing lines are ASCII,
    // which reads the same in UTF-8.
    ASSERT_TRUE(utf8);
    EXPECT_EQ(utf8->count(), 0u);
    utf8->setEncoding(kCNAutomaticStringEncoding);
    // Automatic is replaced by the encoding that detection found.
    EXPECT_EQ(utf8->encoding(), kCNWindowsCP1251StringEncoding);
    ASSERT_EQ(utf8->count(), 3u);
    EXPECT_EQ(utf8->subtitles()[0]->text(), kRussian);
}

TEST_F(FileEncodings, SetEncodingRedecodesWhenTheFileIsGone) {
    QTemporaryDir dir;
    const QString path = dir.filePath("movie.srt");
    // A copy is used because the test deletes the file.
    ASSERT_TRUE(QFile::copy(fixture("cp1251.srt"), path));
    defaults()->setInteger(kCNWindowsCP1252StringEncoding, CNSubtitlesDefaultEncoding);
    auto streams = CNSubtitles::subtitlesWithFilePath(path, CNSubtitlesOwner(1000, 25.0f));
    ASSERT_EQ(streams.size(), 1u);
    // Must come before the removal, as this is when the file is read. The text after setEncoding()
    // can then only come from bytes that the stream has kept.
    streams[0]->preload();
    QFile::remove(path);
    streams[0]->setEncoding(kCNWindowsCP1251StringEncoding);
    EXPECT_EQ(streams[0]->encoding(), kCNWindowsCP1251StringEncoding);
    EXPECT_EQ(streams[0]->subtitles()[0]->text(), kRussian);
}

TEST_F(FileEncodings, ByteOrderMarkIgnoresSetEncoding) {
    auto stream = loadWith("utf16le_bom.srt", kCNAutomaticStringEncoding);
    ASSERT_TRUE(stream);
    stream->setEncoding(kCNWindowsCP1252StringEncoding);
    // The mark wins over a choice made after loading too, so neither the reported encoding nor the
    // text changes.
    EXPECT_EQ(stream->encoding(), kCNUTF16LittleEndianStringEncoding);
    EXPECT_EQ(stream->subtitles()[0]->text(), kRussian);
}

TEST_F(FileEncodings, NumberWithoutConverterFallsBackToDetection) {
    testing_support::LogCapture log;
    auto stream = loadWith("cp1251.srt", 0x12345678u);
    ASSERT_TRUE(stream);
    // The unusable number is treated like Automatic, and detection finds Windows CP1251; 305419896
    // in the log is the same number in decimal.
    EXPECT_EQ(stream->encoding(), kCNWindowsCP1251StringEncoding);
    EXPECT_EQ(log.count("No converter for encoding 305419896"), 1);
}

class LanguageNames : public ::testing::Test {
  protected:
    // The default locale is shared by the whole process, so without this the French one set below
    // would carry over into later tests.
    void TearDown() override { QLocale::setDefault(QLocale::system()); }
};

TEST_F(LanguageNames, InTheUsersFirstLanguage) {
    QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
    EXPECT_EQ(CNLocalizedNameForLanguageID("en"), "English");
    EXPECT_EQ(CNLocalizedNameForLanguageID("de"), "German");
    QLocale::setDefault(QLocale(QLocale::French, QLocale::France));
    // Asking for "en" again after the switch shows that the name follows the current default
    // locale and is not remembered from the first call.
    EXPECT_EQ(CNLocalizedNameForLanguageID("en"), "anglais");
}

TEST_F(LanguageNames, UnknownCodeComesBackWithOneError) {
    QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
    testing_support::LogCapture log;
    EXPECT_EQ(CNLocalizedNameForLanguageID("zz"), "zz");
    // An empty code comes back empty and is logged as well, which accounts for the second of the
    // two lines counted below.
    EXPECT_EQ(CNLocalizedNameForLanguageID(""), "");
    EXPECT_EQ(
        log.count("ERROR: CNLocalizedNameForLanguageID(): Unable to create locale ref for language \"zz\"."),
        1);
    EXPECT_EQ(log.lines().size(), 2);
}

}  // namespace
