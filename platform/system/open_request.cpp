#include "platform/system/open_request.h"

#include "platform/core/file_names.h"

#include <algorithm>

namespace platform {
namespace {

constexpr char kMagic[] = "CINELLE-OPEN ";
constexpr qsizetype kMagicLength = sizeof kMagic - 1;
// The version line is short; a longer first line is no request.
constexpr qsizetype kMaxVersionLine = 32;
constexpr int kMaxLengthDigits = 8;

using Parsed = OpenRequestCodec::Parsed;
using Status = OpenRequestCodec::Status;

Parsed failed(Status status, const QString& error) {
    Parsed parsed;
    parsed.status = status;
    parsed.error = error;
    return parsed;
}

// Reads "CINELLE-OPEN <version>\n\n" at the start of `bytes`; on success `pos` is past it.
Parsed readVersion(const QByteArray& bytes, qsizetype& pos) {
    const qsizetype known = std::min(bytes.size(), kMagicLength);
    if (bytes.left(known) != QByteArray(kMagic, known))
        return failed(Status::Malformed, QStringLiteral("not a request"));
    const qsizetype lineEnd = bytes.indexOf('\n');
    if (lineEnd < 0) {
        return bytes.size() > kMaxVersionLine ? failed(Status::Malformed, QStringLiteral("no version line"))
                                              : Parsed{};
    }
    if (lineEnd > kMaxVersionLine) return failed(Status::Malformed, QStringLiteral("no version line"));
    const QByteArray version = bytes.mid(kMagicLength, lineEnd - kMagicLength);
    bool ok = false;
    const int number = version.toInt(&ok);
    if (!ok || version.isEmpty() ||
        !std::all_of(version.begin(), version.end(), [](char c) { return c >= '0' && c <= '9'; }))
        return failed(Status::Malformed, QStringLiteral("no version number"));
    if (number != OpenRequestCodec::kVersion)
        return failed(Status::UnsupportedVersion, QStringLiteral("version %1 is not %2")
                                                      .arg(QString::fromLatin1(version))
                                                      .arg(OpenRequestCodec::kVersion));
    if (bytes.size() <= lineEnd + 1) return {};
    if (bytes.at(lineEnd + 1) != '\n') return failed(Status::Malformed, QStringLiteral("no empty line"));
    pos = lineEnd + 2;
    return failed(Status::Complete, QString());
}

// Reads one "<kind><length>:<bytes>" item at `pos` into `item`; Complete moves `pos` past it.
Status readItem(const QByteArray& bytes, qsizetype& pos, QByteArray& item, QString* error) {
    qsizetype p = pos + 1;
    qint64 length = 0;
    int digits = 0;
    while (p < bytes.size() && bytes.at(p) >= '0' && bytes.at(p) <= '9') {
        if (++digits > kMaxLengthDigits) {
            *error = QStringLiteral("an item length of more than %1 digits").arg(kMaxLengthDigits);
            return Status::Malformed;
        }
        length = length * 10 + (bytes.at(p) - '0');
        ++p;
    }
    if (p >= bytes.size()) return Status::Incomplete;
    if (digits == 0 || bytes.at(p) != ':') {
        *error = QStringLiteral("an item without its length");
        return Status::Malformed;
    }
    if (length > OpenRequestCodec::kMaxRequestBytes) {
        *error = QStringLiteral("an item longer than a request may be");
        return Status::Malformed;
    }
    ++p;
    if (bytes.size() - p < length) return Status::Incomplete;
    item = bytes.mid(p, static_cast<qsizetype>(length));
    pos = p + static_cast<qsizetype>(length);
    return Status::Complete;
}

void appendItem(QByteArray& out, char kind, const QByteArray& bytes) {
    out += kind;
    out += QByteArray::number(bytes.size());
    out += ':';
    out += bytes;
}

}  // namespace

QByteArray OpenRequestCodec::encode(const OpenRequest& request) {
    QByteArray out = kMagic + QByteArray::number(kVersion) + "\n\n";
    for (const QString& path : request.paths) appendItem(out, 'F', FileNames::encode(path));
    for (const QString& url : request.urls) appendItem(out, 'U', FileNames::encode(url));
    out += 'E';
    return out;
}

OpenRequestCodec::Parsed OpenRequestCodec::parse(const QByteArray& bytes) {
    if (bytes.size() > kMaxRequestBytes)
        return failed(Status::Malformed, QStringLiteral("larger than %1 bytes").arg(kMaxRequestBytes));
    qsizetype pos = 0;
    Parsed version = readVersion(bytes, pos);
    if (version.status != Status::Complete) return version;
    Parsed parsed;
    while (pos < bytes.size()) {
        const char kind = bytes.at(pos);
        if (kind == 'E') {
            parsed.status = Status::Complete;
            return parsed;
        }
        if (kind != 'F' && kind != 'U') return failed(Status::Malformed, QStringLiteral("an unknown item"));
        QByteArray item;
        QString error;
        const Status status = readItem(bytes, pos, item, &error);
        if (status == Status::Malformed) return failed(status, error);
        if (status == Status::Incomplete) return {};
        if (kind == 'F')
            parsed.request.paths << FileNames::decode(item);
        else
            parsed.request.urls << FileNames::decode(item);
    }
    return {};
}

}  // namespace platform
