#pragma once
// What the headers of a RAR5 archive say of its members that libarchive 3.6 does not pass on:
// whether a member is encrypted, and the CRC-32 of its unpacked data. A small reader of the
// block headers alone (the data areas are skipped), bounded in blocks and header sizes, for the
// archive extraction's checks. Any thread.

#include <QHash>
#include <QString>

#include <cstddef>
#include <cstdint>

namespace platform {

struct Rar5MemberFacts {
    bool encrypted = false;
    bool hasCrc = false;
    std::uint32_t crc = 0;
};

struct Rar5Facts {
    // The file begins with the RAR5 signature.
    bool isRar5 = false;
    // The headers themselves are encrypted (nothing can be read without the password).
    bool headersEncrypted = false;
    // By member name as stored (UTF-8, '/' separated); the first member of a name only.
    QHash<QString, Rar5MemberFacts> members;
};

// Reads the block headers of the file at `path`, at most `maxBlocks` of them.
Rar5Facts scanRar5Headers(const QString& path, int maxBlocks);

// CRC-32 (the zlib polynomial) of `size` bytes, continued from `crc` (0 to start).
std::uint32_t crc32Update(std::uint32_t crc, const void* data, std::size_t size);

}  // namespace platform
