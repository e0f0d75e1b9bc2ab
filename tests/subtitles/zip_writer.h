#pragma once
// Writes small stored (uncompressed) zip archives for the tests of the subtitle search: plain
// members, symbolic links, and lying headers (a member that claims a huge unpacked size) no zip
// tool makes.

#include "support/rar_writer.h"

#include <QByteArray>

#include <cstdint>
#include <optional>
#include <utility>
#include <vector>

namespace subtitles_test {

struct ZipMember {
    ZipMember(QByteArray name_, QByteArray data_, bool symlink_ = false,
              std::optional<std::uint32_t> declaredSize_ = std::nullopt)
        : name(std::move(name_)), data(std::move(data_)), symlink(symlink_), declaredSize(declaredSize_) {}
    QByteArray name;
    QByteArray data;  // contents, or the link target
    bool symlink = false;
    std::optional<std::uint32_t> declaredSize;  // written in place of data.size()
};

inline void zipPut16(QByteArray& out, std::uint32_t v) {
    out.append(char(v & 0xFF));
    out.append(char((v >> 8) & 0xFF));
}

inline void zipPut32(QByteArray& out, std::uint32_t v) {
    zipPut16(out, v & 0xFFFF);
    zipPut16(out, v >> 16);
}

inline QByteArray makeStoredZip(const std::vector<ZipMember>& members) {
    QByteArray out;
    QByteArray central;
    for (const ZipMember& m : members) {
        const std::uint32_t offset = std::uint32_t(out.size());
        const std::uint32_t crc = testing_support::crc32(m.data);
        const auto size = std::uint32_t(m.data.size());
        const std::uint32_t declared = m.declaredSize.value_or(size);
        QByteArray common;             // from the version needed on, as both headers have it
        zipPut16(common, 20);          // version needed
        zipPut16(common, 0);           // flags
        zipPut16(common, 0);           // method: stored
        zipPut32(common, 0x5A214C00);  // DOS time and date
        zipPut32(common, crc);
        zipPut32(common, size);
        zipPut32(common, declared);
        zipPut16(common, std::uint32_t(m.name.size()));
        zipPut16(common, 0);  // extra length
        zipPut32(out, 0x04034B50);
        out.append(common);
        out.append(m.name);
        out.append(m.data);
        zipPut32(central, 0x02014B50);
        zipPut16(central, (3 << 8) | 20);  // made by: Unix
        central.append(common);
        zipPut16(central, 0);  // comment length
        zipPut16(central, 0);  // disk
        zipPut16(central, 0);  // internal attributes
        zipPut32(central, std::uint32_t(m.symlink ? 0120777u : 0100644u) << 16);
        zipPut32(central, offset);
        central.append(m.name);
    }
    const std::uint32_t centralAt = std::uint32_t(out.size());
    out.append(central);
    zipPut32(out, 0x06054B50);
    zipPut16(out, 0);
    zipPut16(out, 0);
    zipPut16(out, std::uint32_t(members.size()));
    zipPut16(out, std::uint32_t(members.size()));
    zipPut32(out, std::uint32_t(central.size()));
    zipPut32(out, centralAt);
    zipPut16(out, 0);
    return out;
}

}  // namespace subtitles_test
