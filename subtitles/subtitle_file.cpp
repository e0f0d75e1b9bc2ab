#include "subtitles/subtitle_file.h"

#include "platform/core/file_names.h"
#include "platform/core/text_codec.h"
#include "settings/keys.h"
#include "settings/user_defaults.h"
#include "subtitles/string_encodings.h"

#include <QByteArrayView>
#include <QFile>
#include <QFileInfo>

#include <algorithm>
#include <atomic>
#include <cstring>

namespace {

struct ByteOrderMark {
    const char* bytes;
    int length;
    uint32_t encoding;
};

// Longer marks first: the UTF-32 LE mark begins with the UTF-16 LE one.
constexpr ByteOrderMark kMarks[] = {
    {"\xFF\xFE\x00\x00", 4, kCNUTF32LittleEndianStringEncoding},
    {"\x00\x00\xFE\xFF", 4, kCNUTF32BigEndianStringEncoding},
    {"\xEF\xBB\xBF", 3, kCNUTF8StringEncoding},
    {"\xFF\xFE", 2, kCNUTF16LittleEndianStringEncoding},
    {"\xFE\xFF", 2, kCNUTF16BigEndianStringEncoding},
};

// The identities of the files, in the order they are made (0 is none).
std::atomic<uint64_t> sFiles{0};

// Whether a carriage return not followed by a line feed ends a line somewhere in `text`.
bool hasLoneCarriageReturn(const QByteArray& text) {
    const char* at = text.constData();
    const char* const end = at + text.size();
    while ((at = static_cast<const char*>(memchr(at, '\r', static_cast<size_t>(end - at))))) {
        if (++at == end || *at != '\n') return true;
    }
    return false;
}

}  // namespace

std::unique_ptr<CNSubtitleFile> CNSubtitleFile::open(const QString& path, uint32_t encoding, qint64 maxBytes,
                                                     QString* error) {
    QFile file;
    if (!platform::FileNames::openForReading(&file, path)) {
        if (error) *error = file.errorString();
        return nullptr;
    }
    const qint64 size = file.size();
    if (maxBytes < 0 && size > kMaximumFileSize) {
        if (error) *error = QStringLiteral("larger than 256 MiB");
        return nullptr;
    }
    const qint64 wanted = maxBytes < 0 ? kMaximumFileSize : maxBytes;
    QByteArray bytes = file.read(wanted);
    if (bytes.isNull() && file.error() != QFileDevice::NoError) {
        if (error) *error = file.errorString();
        return nullptr;
    }
    std::unique_ptr<CNSubtitleFile> result(new CNSubtitleFile(QByteArray(), 0));
    result->prepare(bytes, encoding, false);
    return result;
}

std::unique_ptr<CNSubtitleFile> CNSubtitleFile::openHead(const QString& path) {
    QFile file;
    if (!platform::FileNames::openForReading(&file, path)) return nullptr;
    const QByteArray bytes = file.read(kHeadSize);
    if (bytes.isNull() && file.error() != QFileDevice::NoError) return nullptr;
    const auto setting = static_cast<uint32_t>(
        CNUserDefaults::standardUserDefaults()->integerForKey(CNSubtitlesDefaultEncoding));
    std::unique_ptr<CNSubtitleFile> result(new CNSubtitleFile(QByteArray(), 0));
    result->prepare(bytes, setting, true);
    return result;
}

CNSubtitleFile::CNSubtitleFile(const QByteArray& bytes, uint32_t encoding)
    : _identity(sFiles.fetch_add(1, std::memory_order_relaxed) + 1) {
    prepare(bytes, encoding, false);
}

void CNSubtitleFile::prepare(const QByteArray& bytes, uint32_t encoding, bool convertOnlyWide) {
    _lenientUTF8 = false;
    prepareText(bytes, encoding, convertOnlyWide);
    _hasNul = memchr(_text.constData(), '\0', static_cast<size_t>(_text.size())) != nullptr;
    _hasLoneCR = hasLoneCarriageReturn(_text);
    _validUTF8 = _readEncoding == kCNUTF8StringEncoding && QByteArrayView(_text).isValidUtf8();
    // A stray byte in a text that was not declared UTF-8 by the choice itself costs only itself.
    _lenientUTF8 = _readEncoding == kCNUTF8StringEncoding && !_converted && encoding != kCNUTF8StringEncoding;
}

uint32_t CNSubtitleFile::wideEncodingFor(uint32_t encoding, const char* bytes, size_t length) {
    if (!KTStringEncodings::isWideStringEncoding(encoding)) return kCNInvalidStringEncoding;
    // The byte order detection finds wins over the choice; so does a UTF-16 file over a
    // UTF-32 choice.
    const uint32_t detected = KTStringEncodings::detectWideStringEncoding(bytes, length);
    if (detected != kCNInvalidStringEncoding) return detected;
    // Subtitle text always holds ASCII characters (digits, times), which a UTF-16 or UTF-32
    // form writes with NUL bytes: without any, the file is not wide, whatever the choice.
    if (!memchr(bytes, '\0', std::min<size_t>(length, kHeadSize))) return kCNInvalidStringEncoding;
    // The forms without a byte order read as little-endian, like the files that lack a mark.
    if (encoding == kCNUnicodeStringEncoding) return kCNUTF16LittleEndianStringEncoding;
    if (encoding == kCNUTF32StringEncoding) return kCNUTF32LittleEndianStringEncoding;
    return encoding;
}

void CNSubtitleFile::prepareText(const QByteArray& bytes, uint32_t encoding, bool convertOnlyWide) {
    _position = 0;
    _nextPieceCut = false;
    _atEnd = false;
    _byteOrderMark = false;
    _converted = false;
    for (const ByteOrderMark& mark : kMarks) {
        if (bytes.size() < mark.length ||
            memcmp(bytes.constData(), mark.bytes, static_cast<size_t>(mark.length)) != 0) {
            continue;
        }
        _byteOrderMark = true;
        _encoding = mark.encoding;
        _readEncoding = kCNUTF8StringEncoding;
        const char* start = bytes.constData() + mark.length;
        const size_t length = static_cast<size_t>(bytes.size() - mark.length);
        if (mark.encoding == kCNUTF8StringEncoding) {
            _text = bytes.mid(mark.length);
        } else {
            _text = platform::convertToUtf8(start, length,
                                            KTStringEncodings::charsetOfStringEncoding(mark.encoding));
            _converted = true;
        }
        return;
    }
    const auto* data = bytes.constData();
    const auto size = static_cast<size_t>(bytes.size());
    if (KTStringEncodings::isWideStringEncoding(encoding)) {
        // A wide choice applies to wide files only; any other file is read as detected.
        encoding = wideEncodingFor(encoding, data, size);
        if (encoding == kCNInvalidStringEncoding) encoding = kCNAutomaticStringEncoding;
    } else if (encoding != kCNAutomaticStringEncoding) {
        // A wide file read in a one-byte choice would be cut at its first NUL byte: its NUL
        // bytes tell it whatever the choice.
        const uint32_t wide = KTStringEncodings::detectWideStringEncoding(data, size);
        if (wide != kCNInvalidStringEncoding) encoding = wide;
    }
    const bool known =
        encoding != kCNAutomaticStringEncoding && KTStringEncodings::charsetOfStringEncoding(encoding);
    if (!known) {
        if (convertOnlyWide) {
            // A content test only needs to know whether the bytes must be converted.
            encoding = KTStringEncodings::detectWideStringEncoding(data, size);
            if (encoding == kCNInvalidStringEncoding) encoding = kCNUTF8StringEncoding;
        } else {
            encoding = KTStringEncodings::detectStringEncoding(data, size);
        }
    }
    _encoding = encoding;
    // Wide text cannot be split into lines byte by byte, and in a multibyte legacy encoding the
    // second byte of a character may be "|" or another byte the readers look for: both are
    // converted to UTF-8 first. (A content test looks at ASCII characters only, which the
    // legacy encodings keep as they are.)
    const bool wide = KTStringEncodings::isWideStringEncoding(encoding);
    if (wide || (!convertOnlyWide && KTStringEncodings::isMultibyteStringEncoding(encoding))) {
        _readEncoding = kCNUTF8StringEncoding;
        _text = platform::convertToUtf8(data, size, KTStringEncodings::charsetOfStringEncoding(encoding));
        _converted = true;
    } else {
        _readEncoding = encoding;
        _text = bytes;
    }
}

[[gnu::always_inline]] inline bool CNSubtitleFile::nextPiece(std::string_view* piece) {
    const size_t size = static_cast<size_t>(_text.size());
    if (_position >= size) {
        _atEnd = true;
        return false;
    }
    const char* start = _text.constData() + _position;
    const size_t available = size - _position;
    const size_t room = available < kCNSubtitlePieceSize ? available : kCNSubtitlePieceSize;
    const auto* lineFeed = static_cast<const char*>(memchr(start, '\n', room));
    const size_t beforeLineFeed = lineFeed ? static_cast<size_t>(lineFeed - start) : room;
    // The first carriage return before it ends the line unless a line feed follows it (a CRLF
    // pair, or one the piece size cut in two).
    const auto* cr = _hasLoneCR ? static_cast<const char*>(memchr(start, '\r', beforeLineFeed)) : nullptr;
    if (cr) {
        const size_t after = static_cast<size_t>(cr - start) + 1;
        if (after >= available || start[after] != '\n') lineFeed = cr;
    }
    size_t length;
    _nextPieceCut = false;
    if (lineFeed) {
        length = static_cast<size_t>(lineFeed - start) + 1;
    } else {
        length = room;
        _nextPieceCut = available > kCNSubtitlePieceSize;
        // Like fgets: a full buffer stops the read before the end is seen.
        if (available < kCNSubtitlePieceSize) _atEnd = true;
    }
    _position += length;
    const void* nul = _hasNul ? memchr(start, '\0', length) : nullptr;
    *piece =
        std::string_view(start, nul ? static_cast<size_t>(static_cast<const char*>(nul) - start) : length);
    return true;
}

bool CNSubtitleFile::readPiece(std::string_view* piece) {
    return nextPiece(piece);
}

bool CNSubtitleFile::readLine(std::string_view* line) {
    std::string_view piece;
    if (!nextPiece(&piece)) return false;
    _lineWhole = true;
    if (!_nextPieceCut) {
        *line = piece;
        return true;
    }
    _joined.clear();
    for (;;) {
        // A piece followed by more of its line is full unless a NUL cut it short; then the
        // next piece may begin inside a character.
        if (piece.size() < kCNSubtitlePieceSize) _lineWhole = false;
        _joined.append(piece);
        if (!nextPiece(&piece)) break;
        if (!_nextPieceCut) {
            _joined.append(piece);
            break;
        }
    }
    *line = _joined;
    return true;
}

void CNSubtitleFile::returnTo(const Place& place) {
    _position = place.position;
    _nextPieceCut = place.nextPieceCut;
    _atEnd = place.atEnd;
}
