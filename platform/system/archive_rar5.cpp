#include "platform/system/archive_rar5.h"

#include "platform/core/file_names.h"

#include <QByteArray>
#include <QFile>

#include <array>
#include <optional>

namespace platform {
namespace {

constexpr char kSignature[] = "Rar!\x1A\x07\x01\x00";
constexpr qsizetype kSignatureSize = 8;
// The format limits a header to 2 MiB.
constexpr std::uint64_t kMaxHeaderSize = std::uint64_t(2) << 20;

enum BlockType : std::uint64_t { kFileBlock = 2, kEncryptionBlock = 4, kEndBlock = 5 };
enum HeaderFlag : std::uint64_t { kHasExtraArea = 0x1, kHasDataArea = 0x2 };
enum FileFlag : std::uint64_t { kIsFolder = 0x1, kHasTime = 0x2, kHasCrc = 0x4 };
constexpr std::uint64_t kEncryptionRecord = 1;

// Reads a header's fields in order; every read past the end fails and stays failed.
class FieldReader {
  public:
    explicit FieldReader(const QByteArray& bytes, qsizetype from = 0, qsizetype to = -1)
        : _bytes(bytes), _at(from), _end(to < 0 ? bytes.size() : to) {}

    std::optional<std::uint64_t> vint() {
        std::uint64_t value = 0;
        for (int shift = 0; shift < 64 && _at < _end; shift += 7) {
            const auto byte = std::uint8_t(_bytes[_at++]);
            value |= std::uint64_t(byte & 0x7F) << shift;
            if (!(byte & 0x80)) return value;
        }
        _failed = true;
        return std::nullopt;
    }
    std::optional<std::uint32_t> u32() {
        if (_end - _at < 4) {
            _failed = true;
            return std::nullopt;
        }
        std::uint32_t v = 0;
        for (int i = 0; i < 4; ++i) v |= std::uint32_t(std::uint8_t(_bytes[_at + i])) << (8 * i);
        _at += 4;
        return v;
    }
    QByteArray bytes(std::uint64_t count) {
        if (count > std::uint64_t(_end - _at)) {
            _failed = true;
            return {};
        }
        const QByteArray out = _bytes.mid(_at, qsizetype(count));
        _at += qsizetype(count);
        return out;
    }
    bool skip(std::uint64_t count) {
        if (count > std::uint64_t(_end - _at)) return !(_failed = true);
        _at += qsizetype(count);
        return true;
    }
    qsizetype position() const { return _at; }
    bool failed() const { return _failed; }

  private:
    const QByteArray& _bytes;
    qsizetype _at;
    qsizetype _end;
    bool _failed = false;
};

// Whether the extra area [from, to) of a header holds an encryption record.
bool hasEncryptionRecord(const QByteArray& header, qsizetype from, qsizetype to) {
    FieldReader extra(header, from, to);
    while (extra.position() < to) {
        const auto size = extra.vint();
        if (!size || *size == 0) return false;
        const qsizetype recordEnd =
            extra.position() + qsizetype(std::min<std::uint64_t>(*size, kMaxHeaderSize));
        const auto type = extra.vint();
        if (!type) return false;
        if (*type == kEncryptionRecord) return true;
        if (recordEnd <= extra.position() || !extra.skip(std::uint64_t(recordEnd - extra.position())))
            return false;
    }
    return false;
}

// A file block's facts from its header (after the type and header flags); its name in `name`.
bool readFileHeader(FieldReader& fields, const QByteArray& header, std::uint64_t extraSize, QString* name,
                    Rar5MemberFacts* facts) {
    const auto fileFlags = fields.vint();
    fields.vint();  // unpacked size
    fields.vint();  // attributes
    if (!fileFlags) return false;
    if (*fileFlags & kHasTime) fields.u32();
    if (*fileFlags & kHasCrc) {
        const auto crc = fields.u32();
        facts->hasCrc = crc.has_value() && !(*fileFlags & kIsFolder);
        facts->crc = crc.value_or(0);
    }
    fields.vint();  // compression
    fields.vint();  // host system
    const auto nameSize = fields.vint();
    if (!nameSize) return false;
    *name = QString::fromUtf8(fields.bytes(*nameSize));
    if (fields.failed() || extraSize > std::uint64_t(header.size())) return false;
    facts->encrypted = hasEncryptionRecord(header, header.size() - qsizetype(extraSize), header.size());
    return true;
}

}  // namespace

std::uint32_t crc32Update(std::uint32_t crc, const void* data, std::size_t size) {
    static const std::array<std::uint32_t, 256> table = [] {
        std::array<std::uint32_t, 256> t{};
        for (std::uint32_t i = 0; i < 256; ++i) {
            std::uint32_t c = i;
            for (int k = 0; k < 8; ++k) c = (c & 1) ? 0xEDB88320u ^ (c >> 1) : c >> 1;
            t[i] = c;
        }
        return t;
    }();
    std::uint32_t c = crc ^ 0xFFFFFFFFu;
    const auto* bytes = static_cast<const std::uint8_t*>(data);
    for (std::size_t i = 0; i < size; ++i) c = table[(c ^ bytes[i]) & 0xFF] ^ (c >> 8);
    return c ^ 0xFFFFFFFFu;
}

Rar5Facts scanRar5Headers(const QString& path, int maxBlocks) {
    Rar5Facts facts;
    QFile file;
    if (!FileNames::openForReading(&file, path)) return facts;
    if (file.read(kSignatureSize) != QByteArray(kSignature, kSignatureSize)) return facts;
    facts.isRar5 = true;
    for (int block = 0; block < maxBlocks; ++block) {
        // CRC-32, then the header size as a vint of at most 3 bytes, then the header.
        const QByteArray head = file.peek(4 + 3);
        FieldReader sizeField(head, 4);
        const auto size = sizeField.vint();
        if (!size || *size == 0 || *size > kMaxHeaderSize) break;
        file.skip(sizeField.position());
        const QByteArray header = file.read(qint64(*size));
        if (header.size() != qsizetype(*size)) break;
        FieldReader fields(header);
        const auto type = fields.vint();
        const auto flags = fields.vint();
        if (!type || !flags) break;
        const std::uint64_t extraSize = (*flags & kHasExtraArea) ? fields.vint().value_or(0) : 0;
        const std::uint64_t dataSize = (*flags & kHasDataArea) ? fields.vint().value_or(0) : 0;
        if (fields.failed()) break;
        if (*type == kEncryptionBlock) {
            facts.headersEncrypted = true;
            break;
        }
        if (*type == kEndBlock) break;
        if (*type == kFileBlock) {
            QString name;
            Rar5MemberFacts member;
            if (!readFileHeader(fields, header, extraSize, &name, &member)) break;
            if (!facts.members.contains(name)) facts.members.insert(name, member);
        }
        if (dataSize > std::uint64_t(file.size() - file.pos())) break;
        if (!file.seek(file.pos() + qint64(dataSize))) break;
    }
    return facts;
}

}  // namespace platform
