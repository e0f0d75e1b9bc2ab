#include "subtitles/string_encodings.h"

#include "platform/core/locale_names.h"
#include "platform/core/localization.h"
#include "platform/core/log.h"
#include "platform/core/text_codec.h"

#include <QByteArrayView>
#include <QCoreApplication>
#include <QLocale>

#include <algorithm>
#include <array>
#include <memory>
#include <mutex>
#include <utility>
#include <vector>

namespace {

// One row of the table below. The strings are literals, so pointers to a row or to its texts stay
// valid for the whole run and may be handed out and cached.
struct EncodingEntry {
    uint32_t number;
    // Also serves as an identity: byteTableFor() finds its cached tables by this pointer's
    // address, not by the text.
    const char* charset;  // iconv's name
    const char* name;     // English display name, the localization key
    // An empty string when there are none, not nullptr, since encodingForCharsetName() splits it
    // without a check.
    const char* aliases;  // further charset names, separated by '|' (uchardet's spellings)
};

// The encodings a subtitle file may plausibly use. Numbers must never change: they are stored
// in the user's settings.
constexpr std::array kEncodings{
    EncodingEntry{4, "UTF-8", QT_TRANSLATE_NOOP("Localizable", "Unicode (UTF-8)"), "UTF8"},
    EncodingEntry{10, "UTF-16", QT_TRANSLATE_NOOP("Localizable", "Unicode (UTF-16)"), ""},
    EncodingEntry{0x90000100u, "UTF-16BE", QT_TRANSLATE_NOOP("Localizable", "Unicode (UTF-16BE)"), ""},
    EncodingEntry{0x94000100u, "UTF-16LE", QT_TRANSLATE_NOOP("Localizable", "Unicode (UTF-16LE)"), ""},
    EncodingEntry{0x8C000100u, "UTF-32", QT_TRANSLATE_NOOP("Localizable", "Unicode (UTF-32)"), ""},
    EncodingEntry{0x98000100u, "UTF-32BE", QT_TRANSLATE_NOOP("Localizable", "Unicode (UTF-32BE)"), ""},
    EncodingEntry{0x9C000100u, "UTF-32LE", QT_TRANSLATE_NOOP("Localizable", "Unicode (UTF-32LE)"), ""},
    EncodingEntry{0x84000100u, "UTF-7", QT_TRANSLATE_NOOP("Localizable", "Unicode (UTF-7)"), ""},
    EncodingEntry{1, "ASCII", QT_TRANSLATE_NOOP("Localizable", "Western (ASCII)"), "US-ASCII|ANSI_X3.4-1968"},
    EncodingEntry{5, "ISO-8859-1", QT_TRANSLATE_NOOP("Localizable", "Western (ISO Latin 1)"), "LATIN1"},
    EncodingEntry{12, "CP1252", QT_TRANSLATE_NOOP("Localizable", "Western (Windows Latin 1)"), ""},
    EncodingEntry{30, "MACINTOSH", QT_TRANSLATE_NOOP("Localizable", "Western (Mac OS Roman)"),
                  "MACROMAN|MAC"},
    EncodingEntry{0x80000203u, "ISO-8859-3", QT_TRANSLATE_NOOP("Localizable", "Western (ISO Latin 3)"), ""},
    EncodingEntry{0x8000020Fu, "ISO-8859-15", QT_TRANSLATE_NOOP("Localizable", "Western (ISO Latin 9)"),
                  "LATIN9"},
    EncodingEntry{0x80000410u, "CP850", QT_TRANSLATE_NOOP("Localizable", "Western (DOS Latin 1)"), ""},
    EncodingEntry{0x80000400u, "CP437", QT_TRANSLATE_NOOP("Localizable", "Latin-US (DOS)"), ""},
    EncodingEntry{15, "CP1250", QT_TRANSLATE_NOOP("Localizable", "Central European (Windows Latin 2)"), ""},
    EncodingEntry{9, "ISO-8859-2", QT_TRANSLATE_NOOP("Localizable", "Central European (ISO Latin 2)"),
                  "LATIN2"},
    EncodingEntry{0x80000204u, "ISO-8859-4",
                  QT_TRANSLATE_NOOP("Localizable", "Central European (ISO Latin 4)"), ""},
    EncodingEntry{0x80000412u, "CP852", QT_TRANSLATE_NOOP("Localizable", "Central European (DOS Latin 2)"),
                  ""},
    EncodingEntry{0x8000001Du, "MAC-CENTRALEUROPE",
                  QT_TRANSLATE_NOOP("Localizable", "Central European (Mac OS)"), ""},
    EncodingEntry{0x80000210u, "ISO-8859-16", QT_TRANSLATE_NOOP("Localizable", "Romanian (ISO Latin 10)"),
                  ""},
    EncodingEntry{11, "CP1251", QT_TRANSLATE_NOOP("Localizable", "Cyrillic (Windows)"), ""},
    EncodingEntry{0x80000205u, "ISO-8859-5", QT_TRANSLATE_NOOP("Localizable", "Cyrillic (ISO 8859-5)"), ""},
    EncodingEntry{0x80000A02u, "KOI8-R", QT_TRANSLATE_NOOP("Localizable", "Cyrillic (KOI8-R)"), ""},
    EncodingEntry{0x80000A08u, "KOI8-U", QT_TRANSLATE_NOOP("Localizable", "Ukrainian (KOI8-U)"), ""},
    EncodingEntry{0x80000413u, "CP855", QT_TRANSLATE_NOOP("Localizable", "Cyrillic (DOS)"), ""},
    EncodingEntry{0x8000041Bu, "CP866", QT_TRANSLATE_NOOP("Localizable", "Russian (DOS)"), ""},
    EncodingEntry{0x80000007u, "MAC-CYRILLIC", QT_TRANSLATE_NOOP("Localizable", "Cyrillic (Mac OS)"),
                  "X-MAC-CYRILLIC"},
    EncodingEntry{0x80000098u, "MACUKRAINIAN", QT_TRANSLATE_NOOP("Localizable", "Ukrainian (Mac OS)"), ""},
    EncodingEntry{13, "CP1253", QT_TRANSLATE_NOOP("Localizable", "Greek (Windows)"), ""},
    EncodingEntry{0x80000207u, "ISO-8859-7", QT_TRANSLATE_NOOP("Localizable", "Greek (ISO 8859-7)"), ""},
    EncodingEntry{0x80000405u, "CP737", QT_TRANSLATE_NOOP("Localizable", "Greek (DOS)"), ""},
    EncodingEntry{0x8000041Cu, "CP869", QT_TRANSLATE_NOOP("Localizable", "Greek (DOS Greek 2)"), ""},
    EncodingEntry{14, "CP1254", QT_TRANSLATE_NOOP("Localizable", "Turkish (Windows Latin 5)"), ""},
    EncodingEntry{0x80000209u, "ISO-8859-9", QT_TRANSLATE_NOOP("Localizable", "Turkish (ISO Latin 5)"),
                  "LATIN5"},
    EncodingEntry{0x80000414u, "CP857", QT_TRANSLATE_NOOP("Localizable", "Turkish (DOS)"), ""},
    EncodingEntry{0x80000025u, "MAC-IS", QT_TRANSLATE_NOOP("Localizable", "Icelandic (Mac OS)"), ""},
    EncodingEntry{0x8000020Au, "ISO-8859-10", QT_TRANSLATE_NOOP("Localizable", "Nordic (ISO Latin 6)"), ""},
    EncodingEntry{0x8000020Eu, "ISO-8859-14", QT_TRANSLATE_NOOP("Localizable", "Celtic (ISO Latin 8)"), ""},
    EncodingEntry{0x80000507u, "CP1257", QT_TRANSLATE_NOOP("Localizable", "Baltic (Windows)"), ""},
    EncodingEntry{0x8000020Du, "ISO-8859-13", QT_TRANSLATE_NOOP("Localizable", "Baltic (ISO Latin 7)"), ""},
    EncodingEntry{0x80000406u, "CP775", QT_TRANSLATE_NOOP("Localizable", "Baltic (DOS)"), ""},
    EncodingEntry{0x80000505u, "CP1255", QT_TRANSLATE_NOOP("Localizable", "Hebrew (Windows)"), ""},
    EncodingEntry{0x80000208u, "ISO-8859-8", QT_TRANSLATE_NOOP("Localizable", "Hebrew (ISO 8859-8)"), ""},
    EncodingEntry{0x80000417u, "CP862", QT_TRANSLATE_NOOP("Localizable", "Hebrew (DOS)"), ""},
    EncodingEntry{0x80000506u, "CP1256", QT_TRANSLATE_NOOP("Localizable", "Arabic (Windows)"), ""},
    EncodingEntry{0x80000206u, "ISO-8859-6", QT_TRANSLATE_NOOP("Localizable", "Arabic (ISO 8859-6)"), ""},
    EncodingEntry{0x80000419u, "CP864", QT_TRANSLATE_NOOP("Localizable", "Arabic (DOS)"), ""},
    EncodingEntry{0x8000041Du, "CP874", QT_TRANSLATE_NOOP("Localizable", "Thai (Windows, DOS)"), ""},
    EncodingEntry{0x8000020Bu, "ISO-8859-11", QT_TRANSLATE_NOOP("Localizable", "Thai (ISO 8859-11)"),
                  "TIS-620"},
    EncodingEntry{0x80000508u, "CP1258", QT_TRANSLATE_NOOP("Localizable", "Vietnamese (Windows)"), ""},
    EncodingEntry{0x80000A07u, "VISCII", QT_TRANSLATE_NOOP("Localizable", "Vietnamese (VISCII)"), ""},
    EncodingEntry{8, "CP932", QT_TRANSLATE_NOOP("Localizable", "Japanese (Shift JIS)"),
                  "SHIFT_JIS|SJIS|WINDOWS-31J|MS_KANJI"},
    EncodingEntry{3, "EUC-JP", QT_TRANSLATE_NOOP("Localizable", "Japanese (EUC)"), ""},
    EncodingEntry{21, "ISO-2022-JP", QT_TRANSLATE_NOOP("Localizable", "Japanese (ISO 2022-JP)"), ""},
    EncodingEntry{0x80000632u, "GB18030", QT_TRANSLATE_NOOP("Localizable", "Simplified Chinese (GB 18030)"),
                  ""},
    EncodingEntry{0x80000421u, "CP936", QT_TRANSLATE_NOOP("Localizable", "Simplified Chinese (Windows, DOS)"),
                  "GBK"},
    EncodingEntry{0x80000930u, "EUC-CN", QT_TRANSLATE_NOOP("Localizable", "Simplified Chinese (GB 2312)"),
                  "GB2312"},
    EncodingEntry{0x80000830u, "ISO-2022-CN",
                  QT_TRANSLATE_NOOP("Localizable", "Simplified Chinese (ISO 2022-CN)"), ""},
    EncodingEntry{0x80000A03u, "BIG5", QT_TRANSLATE_NOOP("Localizable", "Traditional Chinese (Big 5)"), ""},
    EncodingEntry{0x80000A06u, "BIG5-HKSCS",
                  QT_TRANSLATE_NOOP("Localizable", "Traditional Chinese (Big 5 HKSCS)"), ""},
    EncodingEntry{0x80000423u, "CP950",
                  QT_TRANSLATE_NOOP("Localizable", "Traditional Chinese (Windows, DOS)"), ""},
    EncodingEntry{0x80000931u, "EUC-TW", QT_TRANSLATE_NOOP("Localizable", "Traditional Chinese (EUC)"), ""},
    EncodingEntry{0x80000940u, "EUC-KR", QT_TRANSLATE_NOOP("Localizable", "Korean (EUC)"), ""},
    EncodingEntry{0x80000422u, "CP949", QT_TRANSLATE_NOOP("Localizable", "Korean (Windows, DOS)"), "UHC"},
    EncodingEntry{0x80000510u, "JOHAB", QT_TRANSLATE_NOOP("Localizable", "Korean (Windows Johab)"), ""},
    EncodingEntry{0x80000840u, "ISO-2022-KR", QT_TRANSLATE_NOOP("Localizable", "Korean (ISO 2022-KR)"), ""},
};

// ISO 8859 encodings and the Windows code page that holds the same letters and uses the
// bytes 0x80-0x9F besides.
constexpr std::pair<uint32_t, uint32_t> kWindowsCousins[] = {
    {kCNISOLatin1StringEncoding, kCNWindowsCP1252StringEncoding},
    {9, kCNWindowsCP1250StringEncoding},            // Latin 2
    {0x80000207u, 13},                              // Greek
    {0x80000208u, 0x80000505u},                     // Hebrew
    {0x80000209u, 14},                              // Latin 5, Turkish
    {0x8000020Du, 0x80000507u},                     // Latin 7, Baltic
    {0x8000020Fu, kCNWindowsCP1252StringEncoding},  // Latin 9
};

// Multibyte encodings of one script that detection confuses with each other (a short Big 5
// text passes for GB 18030): decoded in the wrong one, the text shows private-use or
// replacement characters. Zero fills a family's unused places.
constexpr std::array<std::array<uint32_t, 7>, 3> kFamilies{{
    {0x80000632u, 0x80000421u, 0x80000930u, 0x80000A03u, 0x80000423u, 0x80000A06u, 0x80000931u},  // Chinese
    {kCNShiftJISStringEncoding, 3, 0, 0, 0, 0, 0},                                                // Japanese
    {0x80000940u, 0x80000422u, 0x80000510u, 0, 0, 0, 0},                                          // Korean
}};

// Still the untranslated key: QT_TRANSLATE_NOOP only marks it for the translation tools, and
// CNLocalizedString() looks it up at each use.
const char* const kAutomaticName = QT_TRANSLATE_NOOP("Localizable", "Automatic");

// Charsets whose every character is one byte and whose decoder keeps no state between bytes.
// (The Hebrew and Vietnamese Windows code pages combine marks with the letter before them.)
bool isSingleByteCharset(const char* charset) {
    const QByteArray name(charset);
    // Must come before the prefix tests, because "CP12" below would accept both names.
    if (name == "CP1255" || name == "CP1258") return false;
    // The prefixes leave out "CP9" on purpose of meaning: CP932, CP936, CP949 and CP950 are
    // double-byte. A new table entry whose name starts with one of these prefixes will be decoded
    // byte by byte, so check that it really is single-byte.
    return name.startsWith("ISO-8859-") || name.startsWith("CP12") || name.startsWith("CP4") ||
           name.startsWith("CP7") || name.startsWith("CP8") || name.startsWith("KOI8-") ||
           name.startsWith("MAC") || name == "VISCII" || name == "ASCII";
}

// Which entries iconv can convert here; worked out once, on first use, by any thread.
const std::vector<bool>& availability() {
    // The initialisation of a function-local static runs once even when several threads arrive
    // together. Element i belongs to kEncodings[i], so both must be walked with the same index.
    static const std::vector<bool> sAvailable = [] {
        std::vector<bool> available;
        available.reserve(kEncodings.size());
        for (const auto& entry : kEncodings) available.push_back(platform::textCodecAvailable(entry.charset));
        return available;
    }();
    return sAvailable;
}

// Finds the row for a number, or nullptr both when the number is unknown and when the converter
// lacks its charset. Callers therefore treat an unavailable encoding exactly like one that does
// not exist.
const EncodingEntry* entryForNumber(uint32_t number) {
    const auto& available = availability();
    for (size_t i = 0; i < kEncodings.size(); ++i) {
        if (kEncodings[i].number == number) return available[i] ? &kEncodings[i] : nullptr;
    }
    return nullptr;
}

// Charset names compared without case, dashes, underscores or spaces; the Windows and IBM
// code page spellings become "CP".
QByteArray normalizedCharset(const QByteArray& name) {
    // For example "windows-1252" becomes "WINDOWS1252" and then "CP1252", and "ibm866" becomes
    // "CP866". Both sides of a comparison have to pass through here, because the result is a
    // comparison key and not necessarily a name the converter accepts.
    QByteArray out;
    out.reserve(name.size());
    for (char c : name) {
        if (c == '-' || c == '_' || c == ' ') continue;
        // Only a to z are raised, by arithmetic, so the result does not depend on the process
        // locale.
        out.append(static_cast<char>(c >= 'a' && c <= 'z' ? c - 'a' + 'A' : c));
    }
    // The size test keeps out[7] within bounds. A digit must follow, but nothing checks the rest:
    // "WINDOWS-31J" turns into "CP31J", which still matches because the alias in the table is
    // rewritten the same way.
    if (out.startsWith("WINDOWS") && out.size() > 7 && out[7] >= '0' && out[7] <= '9')
        out = "CP" + out.mid(7);
    if (out.startsWith("IBM") && out.size() > 3 && out[3] >= '0' && out[3] <= '9') out = "CP" + out.mid(3);
    return out;
}

// Whether the bytes decode in `encoding` without a replacement or private-use character.
bool decodesCleanly(uint32_t encoding, const char* bytes, size_t length) {
    const char* charset = KTStringEncodings::charsetOfStringEncoding(encoding);
    if (!charset) return false;
    const QString text = QString::fromUtf8(platform::convertToUtf8(bytes, length, charset));
    for (const char32_t c : text.toUcs4()) {
        const bool privateUse = (c >= 0xE000 && c <= 0xF8FF) || c >= 0xF0000;
        if (c == 0xFFFD || privateUse) return false;
    }
    return true;
}

}  // namespace

// Created on the first call and never deleted, so the returned pointer remains usable until the
// process ends, even from the destructors of other static objects.
KTStringEncodings* KTStringEncodings::sharedManager() {
    static KTStringEncodings* sEncodingManager = new KTStringEncodings;
    return sEncodingManager;
}

// Fills the map from display name to number. The translations are fetched once, here, so a later
// search by name matches the strings that CNLocalizedString() returned at this moment.
KTStringEncodings::KTStringEncodings() {
    const auto& available = availability();
    for (size_t i = 0; i < kEncodings.size(); ++i) {
        if (available[i]) _encodings.insert(CNLocalizedString(kEncodings[i].name), kEncodings[i].number);
    }
    // Added separately because automatic detection has no row and no charset of its own in the
    // table.
    _encodings.insert(CNLocalizedString(kAutomaticName), kCNAutomaticStringEncoding);
}

// The reverse of localizedNameOfStringEncoding(). The name must equal the localized text exactly;
// an empty or unknown one gives kCNInvalidStringEncoding.
uint32_t KTStringEncodings::encodingForLocalizedEncodingName(const QString& name) const {
    if (name.isEmpty()) return kCNInvalidStringEncoding;
    return _encodings.value(name, kCNInvalidStringEncoding);
}

// Keeps the order of the input but drops encodings without a name, so the result can be shorter
// and its indexes need not match those of `encodings`.
QStringList KTStringEncodings::localizedNamesOfStringEncodings(const QList<uint32_t>& encodings) const {
    QStringList names;
    names.reserve(encodings.size());
    for (uint32_t encoding : encodings) {
        const QString name = localizedNameOfStringEncoding(encoding);
        if (name.isEmpty()) {
            // The number is logged as signed, so values with the top bit set appear negative:
            // 0x80000203 is printed as -2147483133.
            platform::log(QStringLiteral("ERROR: KTStringEncodings: Invalid  encoding in the list: %1\n")
                              .arg(static_cast<int32_t>(encoding)));
            continue;
        }
        names << name;
    }
    return names;
}

// Returns an empty string for an unknown or unavailable encoding, which
// localizedNamesOfStringEncodings() takes as the sign to skip it. The automatic choice is answered
// before the table is searched, as it has no row there.
QString KTStringEncodings::localizedNameOfStringEncoding(uint32_t encoding) {
    if (encoding == kCNAutomaticStringEncoding) return CNLocalizedString(kAutomaticName);
    const EncodingEntry* entry = entryForNumber(encoding);
    return entry ? CNLocalizedString(entry->name) : QString();
}

// Returns the table's own pointer, never a copy: the same encoding gives the same address each
// time, which the cache in byteTableFor() depends on.
const char* KTStringEncodings::charsetOfStringEncoding(uint32_t encoding) {
    const EncodingEntry* entry = entryForNumber(encoding);
    return entry ? entry->charset : nullptr;
}

// Returns the first available row, in table order, whose charset or alias matches after
// normalization. "gbk", for instance, matches no charset name but is an alias of the CP936 row, so
// it gives 0x80000421.
uint32_t KTStringEncodings::encodingForCharsetName(const QByteArray& name) {
    const QByteArray wanted = normalizedCharset(name);
    // Also catches names made up only of dashes, underscores and spaces, which normalize to
    // nothing.
    if (wanted.isEmpty()) return kCNInvalidStringEncoding;
    const auto& available = availability();
    for (size_t i = 0; i < kEncodings.size(); ++i) {
        if (!available[i]) continue;
        if (normalizedCharset(kEncodings[i].charset) == wanted) return kEncodings[i].number;
        const QList<QByteArray> aliases = QByteArray(kEncodings[i].aliases).split('|');
        for (const QByteArray& alias : aliases) {
            // Splitting the empty alias string of a row without aliases gives one empty element,
            // which is passed over here.
            if (!alias.isEmpty() && normalizedCharset(alias) == wanted) return kEncodings[i].number;
        }
    }
    return kCNInvalidStringEncoding;
}

bool KTStringEncodings::isWideStringEncoding(uint32_t encoding) {
    switch (encoding) {
        case kCNUnicodeStringEncoding:
        case kCNUTF16BigEndianStringEncoding:
        case kCNUTF16LittleEndianStringEncoding:
        case kCNUTF32StringEncoding:
        case kCNUTF32BigEndianStringEncoding:
        case kCNUTF32LittleEndianStringEncoding:
            return true;
        default:
            return false;
    }
}

// UTF-8 and the wide encodings answer false although their characters can take several bytes; they
// are kept apart from the legacy multibyte charsets. CP932 gives true and CP1252 false. CP1255,
// CP1258 and UTF-7 also give true, because isSingleByteCharset() does not accept them. An unknown
// or unavailable encoding gives false.
bool KTStringEncodings::isMultibyteStringEncoding(uint32_t encoding) {
    if (encoding == kCNUTF8StringEncoding || isWideStringEncoding(encoding)) return false;
    const char* charset = charsetOfStringEncoding(encoding);
    return charset && !isSingleByteCharset(charset);
}

uint32_t KTStringEncodings::detectWideStringEncoding(const char* bytes, size_t length) {
    // UTF-32: the two high bytes of every unit are zero (text outside the first plane is rare),
    // its low byte almost never.
    const size_t units = std::min<size_t>(length, 4096) / 4;
    if (units >= 4) {
        size_t zeros[4] = {};
        for (size_t i = 0; i < units; ++i) {
            for (size_t k = 0; k < 4; ++k) zeros[k] += bytes[4 * i + k] == 0;
        }
        const auto most = [units](size_t n) { return n * 10 >= units * 9; };
        const auto few = [units](size_t n) { return n * 20 < units; };
        if (most(zeros[2]) && most(zeros[3]) && few(zeros[0])) return kCNUTF32LittleEndianStringEncoding;
        if (most(zeros[0]) && most(zeros[1]) && few(zeros[3])) return kCNUTF32BigEndianStringEncoding;
    }
    const size_t pairs = std::min<size_t>(length, 4096) / 2;
    if (pairs < 4) return kCNInvalidStringEncoding;
    size_t evenZeros = 0, oddZeros = 0;
    for (size_t i = 0; i < pairs; ++i) {
        if (bytes[2 * i] == 0) ++evenZeros;
        if (bytes[2 * i + 1] == 0) ++oddZeros;
    }
    // Mostly ASCII text: every other byte is zero, and almost none of the others.
    if (oddZeros * 10 >= pairs * 4 && evenZeros * 20 < pairs) return kCNUTF16LittleEndianStringEncoding;
    if (evenZeros * 10 >= pairs * 4 && oddZeros * 20 < pairs) return kCNUTF16BigEndianStringEncoding;
    return kCNInvalidStringEncoding;
}

uint32_t KTStringEncodings::detectStringEncoding(const char* bytes, size_t length) {
    const uint32_t wide = detectWideStringEncoding(bytes, length);
    if (wide != kCNInvalidStringEncoding) return wide;
    if (QByteArrayView(bytes, static_cast<qsizetype>(length)).isValidUtf8()) return kCNUTF8StringEncoding;
    // Subtitle files are mostly ASCII (numbers and times); give the detector the text from
    // just before the first byte that is not.
    size_t first = 0;
    while (first < length && static_cast<unsigned char>(bytes[first]) < 0x80) ++first;
    const size_t begin = first > 4096 ? first - 4096 : 0;
    const size_t window = std::min<size_t>(length - begin, 256 * 1024);
    uint32_t detected = encodingForCharsetName(platform::detectCharset(bytes + begin, window));
    if (detected == kCNInvalidStringEncoding || detected == kCNASCIIStringEncoding)
        return kCNWindowsCP1252StringEncoding;
    // The detector mistakes Windows code pages for their ISO 8859 cousins; bytes 0x80-0x9F are
    // control characters there, never text, and letters in the Windows code page.
    const bool controls = std::any_of(bytes, bytes + length, [](char c) {
        const auto u = static_cast<unsigned char>(c);
        return u >= 0x80 && u <= 0x9F;
    });
    if (controls) {
        for (const auto& [iso, windows] : kWindowsCousins) {
            if (detected == iso) return windows;
        }
    }
    return cleanestOfFamily(detected, bytes + begin, window);
}

uint32_t KTStringEncodings::cleanestOfFamily(uint32_t detected, const char* bytes, size_t length) {
    const auto* family = std::find_if(std::begin(kFamilies), std::end(kFamilies), [detected](const auto& f) {
        return std::find(f.begin(), f.end(), detected) != f.end();
    });
    if (family == std::end(kFamilies) || decodesCleanly(detected, bytes, length)) return detected;
    for (const uint32_t candidate : *family) {
        if (candidate != 0 && candidate != detected && decodesCleanly(candidate, bytes, length))
            return candidate;
    }
    return detected;
}

namespace {

// A single-byte charset as a table: the character of every byte, -1 for bytes it lacks.
struct ByteTable {
    // Wider than a UTF-16 unit, so that -1 cannot collide with a real character, whose value lies
    // between 0 and 0xFFFF.
    int32_t characters[256];
};

// The table of a single-byte charset, made on first use (by any thread) from the converter
// itself; nullptr for other charsets, or when a byte does not decode to one character.
const ByteTable* byteTableFor(const char* charset) {
    // The readers decode line after line in one charset: remember the last answer per thread.
    thread_local const char* tLastCharset = nullptr;
    thread_local const ByteTable* tLastTable = nullptr;
    // Compares addresses, which takes no lock and reads no text. The argument must therefore be a
    // non-null pointer from the encoding table; a reused buffer could bring back the table of
    // another charset.
    if (charset == tLastCharset) return tLastTable;
    // Each return below also assigns tLastTable, which keeps the two remembered values a matching
    // pair.
    tLastCharset = charset;
    static std::mutex sMutex;
    // Shared by all threads and guarded by sMutex. The tables are held by unique_ptr so that they
    // stay in place when the vector grows; entries are never removed, so the raw pointers
    // remembered per thread remain valid.
    static std::vector<std::pair<const char*, std::unique_ptr<ByteTable>>> sTables;
    // Held while a table is being built as well, so a second thread asking for the same charset
    // waits and then finds it instead of building another.
    std::lock_guard<std::mutex> lock(sMutex);
    for (const auto& [name, table] : sTables) {
        if (name == charset) return tLastTable = table.get();
    }
    std::unique_ptr<ByteTable> table;
    if (isSingleByteCharset(charset)) {
        table = std::make_unique<ByteTable>();
        for (int byte = 0; byte < 256; ++byte) {
            const char c = static_cast<char>(byte);
            QString decoded;
            if (!platform::appendDecodedText(&decoded, &c, 1, charset)) {
                // The converter rejects this byte. It is recorded as missing and the rest of the
                // table stays usable; only text containing the byte will fail.
                table->characters[byte] = -1;
            } else if (decoded.size() == 1) {
                table->characters[byte] = decoded[0].unicode();
            } else {
                // No character at all, or more than one UTF-16 unit, does not fit a table with one
                // unit per byte. The whole table is given up, and appendBytes() uses the general
                // converter for this charset.
                table.reset();
                break;
            }
        }
    }
    // A null table is stored too, so that a charset found unsuitable is not examined again.
    sTables.emplace_back(charset, std::move(table));
    // Read from the vector, because the local `table` was emptied by the move.
    return tLastTable = sTables.back().second.get();
}

}  // namespace

bool appendBytes(QString& string, const char* bytes, size_t length, uint32_t encoding) {
    if (encoding == kCNUTF8StringEncoding) {
        const QByteArrayView view(bytes, static_cast<qsizetype>(length));
        if (!view.isValidUtf8()) return false;
        string.append(QString::fromUtf8(view));
        return true;
    }
    const char* charset = KTStringEncodings::charsetOfStringEncoding(encoding);
    if (!charset) return false;
    if (const ByteTable* table = byteTableFor(charset)) {
        const qsizetype old = string.size();
        string.resize(old + static_cast<qsizetype>(length));
        char16_t* out = reinterpret_cast<char16_t*>(string.data()) + old;
        for (size_t i = 0; i < length; ++i) {
            // A byte the code page lacks costs only itself.
            const int32_t c = table->characters[static_cast<unsigned char>(bytes[i])];
            out[i] = c < 0 ? u'\uFFFD' : static_cast<char16_t>(c);
        }
        return true;
    }
    return platform::appendDecodedText(&string, bytes, length, charset);
}

// A null QString means that decoding failed; an empty but non-null one means that the data held no
// text.
QString stringWithData(const QByteArray& data, uint32_t encoding) {
    QString string;
    if (!appendBytes(string, data.constData(), static_cast<size_t>(data.size()), encoding)) return QString();
    // Empty input can leave the string null, which callers would take for a failure.
    if (string.isNull()) string = QStringLiteral("");
    return string;
}

// An encoding without an available charset gives an empty array and no other sign of the failure.
QByteArray dataUsingEncoding(const QString& string, uint32_t encoding) {
    if (encoding == kCNUTF8StringEncoding) return string.toUtf8();
    const char* charset = KTStringEncodings::charsetOfStringEncoding(encoding);
    QByteArray data;
    if (charset) platform::encodeText(string, charset, true, &data);
    return data;
}

// Names a language, given by its code, in the language of the user interface. Each failure is
// logged and returns the code unchanged, so the caller still has something to display.
QString CNLocalizedNameForLanguageID(const QString& code) {
    int status = 0;
    const QByteArray id = code.toUtf8();
    if (!platform::isKnownLanguageCode(id, &status)) {
        platform::log(QStringLiteral("ERROR: CNLocalizedNameForLanguageID(): Unable to create locale ref for "
                                     "language \"%1\". Error code %2")
                          .arg(code)
                          .arg(status));
        return code;
    }
    // Listed in the user's order of preference; only the first one is used.
    const QStringList languages = QLocale().uiLanguages();
    QByteArray display;
    if (languages.isEmpty()) {
        // Sets only the error code for the log. `display` stays empty, so the check below handles
        // this case together with a language tag that could not be converted.
        status = -1;
    } else if (languages.first() == QLatin1String("C") || languages.first() == QLatin1String("POSIX")) {
        display = "en";  // the C locale names languages in English
    } else {
        display = platform::localeIDForLanguageTag(languages.first(), &status);
    }
    if (display.isEmpty()) {
        platform::log(
            QStringLiteral(
                "ERROR: CNLocalizedNameForLanguageID(): Unable to retrieve current locale ref. Error code %1")
                .arg(status));
        return code;
    }
    const QString name = platform::displayNameOfLanguage(id, display, &status);
    if (name.isEmpty()) {
        platform::log(
            QStringLiteral("ERROR: CNLocalizedNameForLanguageID(): Unable to retrieve localized name for "
                           "language \"%1\" in current locale. Error code: %2")
                .arg(code)
                .arg(status));
        return code;
    }
    return name;
}
