#include "platform/core/file_names.h"

#include <cstring>
#include <memory>

#include <dirent.h>
#include <fcntl.h>
#include <unistd.h>

namespace platform::FileNames {
namespace {

constexpr char16_t kFirstEscape = 0xDC80;
constexpr char16_t kLastEscape = 0xDCFF;

bool isEscape(char16_t c) {
    return c >= kFirstEscape && c <= kLastEscape;
}

bool isContinuation(unsigned char byte) {
    return (byte & 0xC0) == 0x80;
}

// The length of the valid UTF-8 sequence at `at` (1 to 4), or 0 when the byte there starts
// none: a stray continuation byte, an overlong form, a surrogate, a code point above U+10FFFF
// or a sequence cut short.
int validSequenceLength(const unsigned char* bytes, qsizetype at, qsizetype size, char32_t* code) {
    const unsigned char lead = bytes[at];
    if (lead < 0x80) {
        *code = lead;
        return 1;
    }
    int length = 0;
    char32_t value = 0;
    char32_t least = 0;
    if ((lead & 0xE0) == 0xC0) {
        length = 2, value = lead & 0x1F, least = 0x80;
    } else if ((lead & 0xF0) == 0xE0) {
        length = 3, value = lead & 0x0F, least = 0x800;
    } else if ((lead & 0xF8) == 0xF0) {
        length = 4, value = lead & 0x07, least = 0x10000;
    } else {
        return 0;
    }
    if (size - at < length) return 0;
    for (int i = 1; i < length; ++i) {
        if (!isContinuation(bytes[at + i])) return 0;
        value = (value << 6) | (bytes[at + i] & 0x3F);
    }
    if (value < least || value > 0x10FFFF || (value >= 0xD800 && value <= 0xDFFF)) return 0;
    *code = value;
    return length;
}

void appendUtf8(QByteArray& out, char32_t code) {
    if (code < 0x80) {
        out += static_cast<char>(code);
    } else if (code < 0x800) {
        out += static_cast<char>(0xC0 | (code >> 6));
        out += static_cast<char>(0x80 | (code & 0x3F));
    } else if (code < 0x10000) {
        out += static_cast<char>(0xE0 | (code >> 12));
        out += static_cast<char>(0x80 | ((code >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (code & 0x3F));
    } else {
        out += static_cast<char>(0xF0 | (code >> 18));
        out += static_cast<char>(0x80 | ((code >> 12) & 0x3F));
        out += static_cast<char>(0x80 | ((code >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (code & 0x3F));
    }
}

}  // namespace

QString decode(QByteArrayView native) {
    const auto* bytes = reinterpret_cast<const unsigned char*>(native.data());
    const qsizetype size = native.size();
    QString out;
    out.reserve(size);
    for (qsizetype at = 0; at < size;) {
        char32_t code = 0;
        const int length = validSequenceLength(bytes, at, size, &code);
        if (length == 0) {
            out += QChar(static_cast<char16_t>(0xDC00 + bytes[at]));
            ++at;
            continue;
        }
        if (code < 0x10000) {
            out += QChar(static_cast<char16_t>(code));
        } else {
            out += QChar(QChar::highSurrogate(code));
            out += QChar(QChar::lowSurrogate(code));
        }
        at += length;
    }
    return out;
}

QByteArray encode(QStringView path) {
    QByteArray out;
    out.reserve(path.size());
    for (qsizetype i = 0; i < path.size(); ++i) {
        const char16_t c = path[i].unicode();
        if (isEscape(c)) {
            out += static_cast<char>(c - 0xDC00);
        } else if (QChar::isHighSurrogate(c) && i + 1 < path.size() && path[i + 1].isLowSurrogate()) {
            appendUtf8(out, QChar::surrogateToUcs4(c, path[i + 1].unicode()));
            ++i;
        } else if (QChar::isSurrogate(c)) {
            out += '?';
        } else {
            appendUtf8(out, c);
        }
    }
    return out;
}

bool hasEscapes(QStringView path) {
    for (const QChar c : path) {
        if (isEscape(c.unicode())) return true;
    }
    return false;
}

QString forDisplay(const QString& text) {
    if (!hasEscapes(text)) return text;
    QString out = text;
    for (QChar& c : out) {
        if (isEscape(c.unicode())) c = QChar::ReplacementCharacter;
    }
    return out;
}

bool status(QStringView path, struct stat* out, bool ofLink) {
    const QByteArray native = encode(path);
    return (ofLink ? ::lstat(native.constData(), out) : ::stat(native.constData(), out)) == 0;
}

bool isReadable(QStringView path) {
    return ::access(encode(path).constData(), R_OK) == 0;
}

bool isFile(QStringView path, bool ofLink) {
    struct stat st {};
    return status(path, &st, ofLink) && S_ISREG(st.st_mode);
}

bool isFolder(QStringView path) {
    struct stat st {};
    return status(path, &st) && S_ISDIR(st.st_mode);
}

QStringList entries(QStringView path) {
    QStringList names;
    std::unique_ptr<DIR, int (*)(DIR*)> folder(::opendir(encode(path).constData()), &::closedir);
    if (!folder) return names;
    while (const dirent* entry = ::readdir(folder.get())) {
        if (std::strcmp(entry->d_name, ".") == 0 || std::strcmp(entry->d_name, "..") == 0) continue;
        names << decode(entry->d_name);
    }
    return names;
}

bool openForReading(QFile* file, const QString& path, QIODevice::OpenMode mode) {
    mode |= QIODevice::ReadOnly;
    if (!hasEscapes(path)) {
        file->setFileName(path);
        return file->open(mode);
    }
    const int fd = ::open(encode(path).constData(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) return false;
    if (file->open(fd, mode, QFileDevice::AutoCloseHandle)) return true;
    ::close(fd);
    return false;
}

QString urlText(const QUrl& url, QUrl::FormattingOptions options) {
    if (!url.isLocalFile() || !hasEscapes(url.path())) return url.toString(options);
    return QStringLiteral("file://") + QString::fromLatin1(encode(url.toLocalFile()).toPercentEncoding("/"));
}

QUrl urlFromText(const QString& text) {
    const QUrl url(text, QUrl::StrictMode);
    const QLatin1String scheme("file:///");
    if (!url.isValid() || !url.isLocalFile() || !text.startsWith(scheme)) return url;
    // QUrl reads escaped bytes that are not UTF-8 as U+FFFD: the path is decoded from the text.
    const QStringView rest = QStringView(text).mid(scheme.size() - 1);
    const QByteArray bytes = QByteArray::fromPercentEncoding(rest.toUtf8());
    const QString path = decode(bytes);
    return hasEscapes(path) && !rest.contains(u'?') && !rest.contains(u'#') ? QUrl::fromLocalFile(path) : url;
}

}  // namespace platform::FileNames
