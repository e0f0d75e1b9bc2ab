#include "subtitles/subtitle_file.h"

#include "app/keys.h"
#include "app/user_defaults.h"
#include "platform/text_codec.h"
#include "subtitles/string_encodings.h"

#include <QFile>
#include <QFileInfo>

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

}  // namespace

std::unique_ptr<CNSubtitleFile> CNSubtitleFile::open(const QString& path, uint32_t encoding, qint64 maxBytes,
                                                     QString* error) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        if (error) *error = file.errorString();
        return nullptr;
    }
    const qint64 size = file.size();
    if (maxBytes < 0 && size > kMaximumFileSize) {
        if (error) *error = QStringLiteral("file too large (%1 bytes)").arg(size);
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
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) return nullptr;
    const QByteArray bytes = file.read(kHeadSize);
    if (bytes.isNull() && file.error() != QFileDevice::NoError) return nullptr;
    const auto setting = static_cast<uint32_t>(
        CNUserDefaults::standardUserDefaults()->integerForKey(CNSubtitlesDefaultEncoding));
    std::unique_ptr<CNSubtitleFile> result(new CNSubtitleFile(QByteArray(), 0));
    result->prepare(bytes, setting, true);
    return result;
}

CNSubtitleFile::CNSubtitleFile(const QByteArray& bytes, uint32_t encoding) {
    prepare(bytes, encoding, false);
}

void CNSubtitleFile::prepare(const QByteArray& bytes, uint32_t encoding, bool convertOnlyWide) {
    _position = 0;
    _atEnd = false;
    _byteOrderMark = false;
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
        }
        return;
    }
    const bool known =
        encoding != kCNAutomaticStringEncoding && KTStringEncodings::charsetOfStringEncoding(encoding);
    if (!known) {
        const auto* data = bytes.constData();
        const auto size = static_cast<size_t>(bytes.size());
        if (convertOnlyWide) {
            // A content test only needs to know whether the bytes must be converted.
            encoding = KTStringEncodings::detectWideStringEncoding(data, size);
            if (encoding == kCNInvalidStringEncoding) encoding = kCNUTF8StringEncoding;
        } else {
            encoding = KTStringEncodings::detectStringEncoding(data, size);
        }
    }
    _encoding = encoding;
    if (KTStringEncodings::isWideStringEncoding(encoding)) {
        _readEncoding = kCNUTF8StringEncoding;
        _text = platform::convertToUtf8(bytes.constData(), static_cast<size_t>(bytes.size()),
                                        KTStringEncodings::charsetOfStringEncoding(encoding));
    } else {
        _readEncoding = encoding;
        _text = bytes;
    }
}

bool CNSubtitleFile::readPiece(std::string_view* piece) {
    const size_t size = static_cast<size_t>(_text.size());
    if (_position >= size) {
        _atEnd = true;
        return false;
    }
    const char* start = _text.constData() + _position;
    const size_t available = size - _position;
    const size_t room = available < kCNSubtitlePieceSize ? available : kCNSubtitlePieceSize;
    const void* lineFeed = memchr(start, '\n', room);
    size_t length;
    if (lineFeed) {
        length = static_cast<size_t>(static_cast<const char*>(lineFeed) - start) + 1;
    } else {
        length = room;
        // Like fgets: a full buffer stops the read before the end is seen.
        if (available < kCNSubtitlePieceSize) _atEnd = true;
    }
    _position += length;
    const void* nul = memchr(start, '\0', length);
    *piece =
        std::string_view(start, nul ? static_cast<size_t>(static_cast<const char*>(nul) - start) : length);
    return true;
}
