// The archive extraction on arbitrary bytes: member names, sizes, counts, encryption records
// and checksums of RAR4, RAR5, zip and 7z archives. The first input byte picks the formats and
// the bounds; the rest is the archive. Every extraction must stay inside its private folder and
// leave nothing behind once let go.

#include "platform/core/log.h"
#include "platform/system/archive.h"
#include "platform/system/archive_rar5.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QTemporaryDir>

#include <cstdint>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static const bool quiet = [] {
        platform::setSystemLogEnabled(false);
        return true;
    }();
    (void)quiet;
    if (size == 0) return 0;
    static QTemporaryDir dir;
    const QString root = dir.filePath(QStringLiteral("root"));
    QDir().mkpath(root);
    const QString path = dir.filePath(QStringLiteral("input.archive"));
    {
        QFile file(path);
        if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate)) return 0;
        file.write(reinterpret_cast<const char*>(data + 1), qint64(size - 1));
    }
    platform::ArchiveExtractOptions options;
    options.temporaryRoot = root;
    options.formats = (data[0] & 1) ? platform::ArchiveFormats::Any : platform::ArchiveFormats::Rar;
    options.maxMembers = (data[0] & 2) ? 4 : 1000;
    options.maxUnpackedBytes = (data[0] & 4) ? 64 : (std::int64_t(1) << 20);
    options.maxNameBytes = (data[0] & 8) ? 8 : 1024;
    platform::scanRar5Headers(path, 64);
    platform::ExtractedArchive::list(path, options);
    if (auto extracted = platform::ExtractedArchive::extract(path, QStringLiteral("fuzz"), options)) {
        // Nothing but the private folder in the root, nothing but regular files and folders in it.
        if (QDir(root).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden | QDir::System).size() != 1)
            std::abort();
        QDirIterator it(extracted->privatePath(), QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden | QDir::System,
                        QDirIterator::Subdirectories);
        while (it.hasNext()) {
            const QFileInfo entry(it.next());
            if (entry.isSymLink() || !(entry.isFile() || entry.isDir())) std::abort();
        }
    }
    if (!QDir(root).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden | QDir::System).isEmpty())
        std::abort();
    return 0;
}
