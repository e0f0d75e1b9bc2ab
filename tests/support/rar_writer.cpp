#include "support/rar_writer.h"

#include <QFile>

#include <array>

namespace testing_support {
namespace {

void put16(QByteArray& out, std::uint32_t v) {
    out.append(char(v & 0xFF));
    out.append(char((v >> 8) & 0xFF));
}

void put32(QByteArray& out, std::uint32_t v) {
    put16(out, v & 0xFFFF);
    put16(out, v >> 16);
}

// RAR5 variable-length integer: 7 bits per byte, low bits first, high bit = more follows.
void putVint(QByteArray& out, std::uint64_t v) {
    do {
        std::uint8_t byte = v & 0x7F;
        v >>= 7;
        if (v) byte |= 0x80;
        out.append(char(byte));
    } while (v);
}

constexpr std::uint32_t kDosTime = 0x5A214C00;  // some date in 2025

// RAR4: a block is HEAD_CRC (low 16 bits of the CRC-32 of the rest), HEAD_TYPE, HEAD_FLAGS,
// HEAD_SIZE, then the type's fields.
QByteArray rar4Block(std::uint8_t type, std::uint16_t flags, const QByteArray& fields) {
    QByteArray body;
    body.append(char(type));
    put16(body, flags);
    put16(body, std::uint32_t(7 + fields.size()));
    body.append(fields);
    QByteArray block;
    put16(block, crc32(body) & 0xFFFF);
    block.append(body);
    return block;
}

// RAR5: CRC-32 of (size + header), size as vint, then the header from its type on.
QByteArray rar5Block(const QByteArray& header) {
    QByteArray sized;
    putVint(sized, std::uint64_t(header.size()));
    sized.append(header);
    QByteArray block;
    put32(block, crc32(sized));
    block.append(sized);
    return block;
}

}  // namespace

std::uint32_t crc32(const QByteArray& bytes) {
    static const std::array<std::uint32_t, 256> table = [] {
        std::array<std::uint32_t, 256> t{};
        for (std::uint32_t i = 0; i < 256; ++i) {
            std::uint32_t c = i;
            for (int k = 0; k < 8; ++k) c = (c & 1) ? 0xEDB88320u ^ (c >> 1) : c >> 1;
            t[i] = c;
        }
        return t;
    }();
    std::uint32_t c = 0xFFFFFFFFu;
    for (char ch : bytes) c = table[(c ^ std::uint8_t(ch)) & 0xFF] ^ (c >> 8);
    return c ^ 0xFFFFFFFFu;
}

QByteArray makeStoredRar4(const std::vector<RarMember>& members) {
    QByteArray out("Rar!\x1A\x07\x00", 7);
    out.append(rar4Block(0x73, 0, QByteArray(6, '\0')));  // main header: two reserved fields
    for (const RarMember& m : members) {
        const bool folder = m.kind == RarMember::Kind::Folder;
        const bool link = m.kind == RarMember::Kind::Symlink || m.kind == RarMember::Kind::HardLink;
        const QByteArray data = folder ? QByteArray() : m.data;
        const std::uint64_t unpacked = m.declaredSize.value_or(std::uint64_t(data.size()));
        const bool large = unpacked > 0xFFFFFFFFull;
        std::uint16_t flags = 0x8000;  // LONG_BLOCK: data follows the header
        if (folder) flags |= 0x00E0;
        if (large) flags |= 0x0100;
        QByteArray name = m.name;
        name.replace('/', '\\');
        QByteArray fields;
        put32(fields, std::uint32_t(data.size()));  // PACK_SIZE
        put32(fields, std::uint32_t(unpacked));     // UNP_SIZE
        fields.append(char(3));                     // HOST_OS: Unix, so the mode is the attribute
        put32(fields, crc32(data));                 // FILE_CRC
        put32(fields, kDosTime);                    // FTIME
        fields.append(char(20));                    // UNP_VER 2.0
        fields.append(char(0x30));                  // METHOD: store
        put16(fields, std::uint32_t(name.size()));  // NAME_SIZE
        put32(fields, folder ? 040755u : link ? 0120777u : 0100644u);
        if (large) {
            put32(fields, 0);                              // HIGH_PACK_SIZE
            put32(fields, std::uint32_t(unpacked >> 32));  // HIGH_UNP_SIZE
        }
        fields.append(name);
        out.append(rar4Block(0x74, flags, fields));
        out.append(data);
    }
    out.append(rar4Block(0x7B, 0x4000, {}));
    return out;
}

QByteArray makeStoredRar5(const std::vector<RarMember>& members) {
    QByteArray out("Rar!\x1A\x07\x01\x00", 8);
    {
        QByteArray main;
        putVint(main, 1);  // type: main archive header
        putVint(main, 0);  // header flags
        putVint(main, 0);  // archive flags
        out.append(rar5Block(main));
    }
    for (const RarMember& m : members) {
        const bool folder = m.kind == RarMember::Kind::Folder;
        const bool link = m.kind == RarMember::Kind::Symlink || m.kind == RarMember::Kind::HardLink;
        const QByteArray data = (folder || link) ? QByteArray() : m.data;
        const std::uint64_t unpacked = m.declaredSize.value_or(std::uint64_t(data.size()));
        QByteArray extra;
        if (link) {
            QByteArray record;
            putVint(record, 5);                                           // file system redirection
            putVint(record, m.kind == RarMember::Kind::Symlink ? 1 : 4);  // Unix symlink / hard link
            putVint(record, 0);
            putVint(record, std::uint64_t(m.data.size()));
            record.append(m.data);
            putVint(extra, std::uint64_t(record.size()));
            extra.append(record);
        }
        if (m.kind == RarMember::Kind::EncryptedFile) {
            QByteArray record;
            putVint(record, 1);  // file encryption: version 0, no flags, KDF count, salt, IV
            putVint(record, 0);
            putVint(record, 0);
            record.append(char(15));
            record.append(QByteArray(32, '\x5A'));
            putVint(extra, std::uint64_t(record.size()));
            extra.append(record);
        }
        QByteArray header;
        putVint(header, 2);                                        // type: file header
        putVint(header, 0x0002 | (extra.isEmpty() ? 0 : 0x0001));  // data area (and extra area)
        if (!extra.isEmpty()) putVint(header, std::uint64_t(extra.size()));
        putVint(header, std::uint64_t(data.size()));      // data size
        putVint(header, (folder ? 0x0001 : 0) | 0x0004);  // file flags: folder, CRC32 present
        putVint(header, unpacked);
        putVint(header, folder ? 040755u : link ? 0120777u : 0100644u);  // attributes
        put32(header, crc32(data) ^ (m.kind == RarMember::Kind::DamagedFile ? 1u : 0u));
        putVint(header, 0);  // compression: version 0, stored
        putVint(header, 1);  // host OS: Unix
        putVint(header, std::uint64_t(m.name.size()));
        header.append(m.name);
        header.append(extra);
        out.append(rar5Block(header));
        out.append(data);
    }
    {
        QByteArray end;
        putVint(end, 5);  // type: end of archive
        putVint(end, 0);
        putVint(end, 0);
        out.append(rar5Block(end));
    }
    return out;
}

bool writeBytes(const QString& path, const QByteArray& bytes) {
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate)) return false;
    return file.write(bytes) == bytes.size();
}

}  // namespace testing_support
