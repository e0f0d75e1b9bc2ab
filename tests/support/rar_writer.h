#pragma once
// Writes small stored (uncompressed) RAR archives in the RAR4 and RAR5 formats, for tests of the
// archive reader: no RAR writer is packaged, and the hostile cases (names with "..", absolute
// names, links, a member claiming a huge size) cannot be made with one anyway.

#include <QByteArray>
#include <QString>

#include <cstdint>
#include <optional>
#include <vector>

namespace testing_support {

struct RarMember {
    // RAR5 only: an encrypted file (an encryption record, the data as given), a file whose
    // stored CRC-32 does not match its data.
    enum class Kind { File, Folder, Symlink, HardLink, EncryptedFile, DamagedFile };
    Kind kind = Kind::File;
    QByteArray name;  // as stored, '/' separated (RAR4 gets '\' written as the format wants)
    QByteArray data;  // file contents, or the link target
    // Unpacked size written in the header in place of data.size() (a lying header).
    std::optional<std::uint64_t> declaredSize;
};

QByteArray makeStoredRar4(const std::vector<RarMember>& members);
QByteArray makeStoredRar5(const std::vector<RarMember>& members);

// Writes `bytes` to `path`, replacing it; false on failure.
bool writeBytes(const QString& path, const QByteArray& bytes);

// CRC-32 (the zlib polynomial), as both formats use.
std::uint32_t crc32(const QByteArray& bytes);

}  // namespace testing_support
