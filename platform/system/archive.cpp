#include "platform/system/archive.h"

#include "platform/core/log.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStringList>

#include <archive.h>
#include <archive_entry.h>

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>
#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <ctime>

namespace platform {
namespace {

struct ReadArchiveDeleter {
    void operator()(archive* a) const { archive_read_free(a); }
};
struct WriteArchiveDeleter {
    void operator()(archive* a) const { archive_write_free(a); }
};
using ReadArchive = std::unique_ptr<archive, ReadArchiveDeleter>;
using WriteArchive = std::unique_ptr<archive, WriteArchiveDeleter>;

// The lock file inside each private folder: its owner holds an exclusive flock on it for as long
// as the folder is in use, so a folder whose lock can be taken belongs to a process that is gone.
constexpr const char kLockName[] = ".lock";
constexpr const char kLockTempName[] = ".lock-new";
// A private folder without a lock file this old (seconds) is a crash during set-up.
constexpr time_t kUnlockedFolderAge = 24 * 3600;

QString lastError(archive* a) {
    const char* text = archive_error_string(a);
    return text ? QString::fromUtf8(text) : QStringLiteral("unknown error");
}

QString logName(const QString& archivePath) {
    return QFileInfo(archivePath).fileName();
}

// The member name as a relative path inside the extraction folder, lower-cased; empty (with the
// reason in `why`) when the name must not be written.
QString safeRelativeName(const QString& name, QString* why) {
    if (name.startsWith(QLatin1Char('/'))) {
        *why = QStringLiteral("absolute name");
        return {};
    }
    QStringList parts;
    for (const QString& part : name.split(QLatin1Char('/'), Qt::SkipEmptyParts)) {
        if (part == QLatin1String(".")) continue;
        if (part == QLatin1String("..")) {
            *why = QStringLiteral("name contains \"..\"");
            return {};
        }
        parts << part.toLower();
    }
    if (parts.isEmpty()) *why = QStringLiteral("empty name");
    return parts.join(QLatin1Char('/'));
}

QString memberName(archive_entry* entry) {
    if (const char* utf8 = archive_entry_pathname_utf8(entry)) return QString::fromUtf8(utf8);
    if (const char* native = archive_entry_pathname(entry)) return QFile::decodeName(native);
    return {};
}

// Removes private folders of earlier runs whose owner is gone (a crash, a kill). Only real
// folders owned by this user, with the expected name, are considered.
void sweepStaleFolders(const QString& root) {
    const QDir dir(root);
    const QStringList names =
        dir.entryList({ExtractedArchive::privateFolderPrefix() + QLatin1Char('*')},
                      QDir::Dirs | QDir::NoDotAndDotDot | QDir::Hidden | QDir::NoSymLinks);
    for (const QString& name : names) {
        const QString path = dir.filePath(name);
        const QByteArray native = QFile::encodeName(path);
        struct stat st {};
        if (lstat(native.constData(), &st) != 0 || !S_ISDIR(st.st_mode) || st.st_uid != getuid()) continue;
        const QByteArray lockPath = QFile::encodeName(path + QLatin1Char('/') + QLatin1String(kLockName));
        const int fd = open(lockPath.constData(), O_RDWR | O_NOFOLLOW | O_CLOEXEC);
        bool stale = false;
        if (fd >= 0) {
            stale = flock(fd, LOCK_EX | LOCK_NB) == 0;
        } else if (errno == ENOENT) {
            stale = std::time(nullptr) - st.st_mtime > kUnlockedFolderAge;
        }
        if (stale) {
            CN_TRACE(QStringLiteral("ExtractedArchive: Removing stale folder \"%1\"").arg(path));
            QDir(path).removeRecursively();
        }
        if (fd >= 0) close(fd);
    }
}

// Makes the lock file of a new private folder and takes its lock; the file appears under its
// final name only once locked, so a concurrent sweep never sees it unlocked.
int lockPrivateFolder(const QString& privatePath) {
    const QByteArray temp = QFile::encodeName(privatePath + QLatin1Char('/') + QLatin1String(kLockTempName));
    const QByteArray finalPath = QFile::encodeName(privatePath + QLatin1Char('/') + QLatin1String(kLockName));
    const int fd = open(temp.constData(), O_RDWR | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
    if (fd < 0) return -1;
    if (flock(fd, LOCK_EX | LOCK_NB) != 0 || rename(temp.constData(), finalPath.constData()) != 0) {
        close(fd);
        return -1;
    }
    return fd;
}

}  // namespace

QString ExtractedArchive::privateFolderPrefix() {
    return QStringLiteral("cinelle-archive-");
}

ExtractedArchive::~ExtractedArchive() {
    if (!_privatePath.isEmpty()) QDir(_privatePath).removeRecursively();
    if (_lockFd >= 0) close(_lockFd);
}

std::shared_ptr<ExtractedArchive> ExtractedArchive::extractRar(const QString& archivePath,
                                                               const QString& folderName,
                                                               const ArchiveExtractOptions& options) {
    const QString shownName = logName(archivePath);
    ReadArchive reader(archive_read_new());
    WriteArchive writer(archive_write_disk_new());
    if (!reader || !writer) {
        CN_ERROR(QStringLiteral("ExtractedArchive: Unable to read \"%1\". Memory full?").arg(shownName));
        return nullptr;
    }
    // RAR4 and RAR5 only: registering every format on top of these registers RAR5 twice.
    archive_read_support_format_rar(reader.get());
    archive_read_support_format_rar5(reader.get());
    if (archive_read_open_filename(reader.get(), QFile::encodeName(archivePath).constData(), 64 * 1024) !=
        ARCHIVE_OK) {
        CN_ERROR(QStringLiteral("ExtractedArchive: Unable to open archive \"%1\": %2")
                     .arg(shownName, lastError(reader.get())));
        return nullptr;
    }

    // The root is resolved first: the writer refuses to extract through any symbolic link, and
    // the temporary directory itself may be reached through one.
    QString root = options.temporaryRoot.isEmpty() ? QDir::tempPath() : options.temporaryRoot;
    const QString canonicalRoot = QFileInfo(root).canonicalFilePath();
    if (canonicalRoot.isEmpty()) {
        CN_ERROR(QStringLiteral("ExtractedArchive: No temporary folder at \"%1\"").arg(root));
        return nullptr;
    }
    root = canonicalRoot;
    sweepStaleFolders(root);

    QByteArray pattern =
        QFile::encodeName(root + QLatin1Char('/') + privateFolderPrefix() + QLatin1String("XXXXXX"));
    if (!mkdtemp(pattern.data())) {  // mode 0700
        CN_ERROR(QStringLiteral("ExtractedArchive: Unable to create a temporary folder in \"%1\"").arg(root));
        return nullptr;
    }
    std::shared_ptr<ExtractedArchive> result(new ExtractedArchive);
    result->_privatePath = QFile::decodeName(pattern);
    // Unlocked, the folder could be taken for a stale one and swept away while in use.
    result->_lockFd = lockPrivateFolder(result->_privatePath);
    if (result->_lockFd < 0) {
        CN_ERROR(QStringLiteral("ExtractedArchive: Unable to lock \"%1\"").arg(result->_privatePath));
        return nullptr;
    }

    QString inner = folderName;
    if (inner.isEmpty() || inner == QLatin1String(".") || inner == QLatin1String("..") ||
        inner.contains(QLatin1Char('/')))
        inner = QStringLiteral("archive");
    result->_folderPath = result->_privatePath + QLatin1Char('/') + inner;
    if (mkdir(QFile::encodeName(result->_folderPath).constData(), 0700) != 0) {
        CN_ERROR(QStringLiteral("ExtractedArchive: Unable to create \"%1\"").arg(result->_folderPath));
        return nullptr;
    }

    // Our own checks keep every name inside the folder; the writer's secure flags refuse ".."
    // and writing through symbolic links on top of that. Owners, permissions, times, ACLs and
    // extended attributes of the archive are not restored.
    archive_write_disk_set_options(writer.get(),
                                   ARCHIVE_EXTRACT_SECURE_SYMLINKS | ARCHIVE_EXTRACT_SECURE_NODOTDOT);

    int members = 0;
    std::int64_t declaredBytes = 0;
    std::int64_t unpackedBytes = 0;
    auto refuse = [&](const QString& why) {
        CN_ERROR(QStringLiteral("ExtractedArchive: Refusing archive \"%1\": %2").arg(shownName, why));
    };
    const QString tooLarge = QStringLiteral("it unpacks to more than %1 bytes").arg(options.maxUnpackedBytes);

    for (;;) {
        archive_entry* entry = nullptr;
        const int status = archive_read_next_header(reader.get(), &entry);
        if (status == ARCHIVE_EOF) break;
        if (status == ARCHIVE_WARN) {
            CN_TRACE(QStringLiteral("ExtractedArchive: \"%1\": %2").arg(shownName, lastError(reader.get())));
        } else if (status != ARCHIVE_OK) {
            CN_ERROR(QStringLiteral("ExtractedArchive: Unable to read archive \"%1\": %2")
                         .arg(shownName, lastError(reader.get())));
            break;
        }
        if (++members > options.maxMembers) {
            refuse(QStringLiteral("it holds more than %1 members").arg(options.maxMembers));
            return nullptr;
        }

        const QString name = memberName(entry);
        const mode_t type = archive_entry_filetype(entry);
        QString why;
        QString relative;
        if (archive_entry_hardlink(entry) || archive_entry_symlink(entry) || type == AE_IFLNK) {
            why = QStringLiteral("links are not extracted");
        } else if (type != AE_IFREG && type != AE_IFDIR) {
            why = QStringLiteral("not a file or folder");
        } else if (archive_entry_is_encrypted(entry)) {
            why = QStringLiteral("encrypted");
        } else {
            relative = safeRelativeName(name, &why);
        }
        if (relative.isEmpty()) {
            CN_ERROR(QStringLiteral("ExtractedArchive: Skipping member \"%1\" of \"%2\": %3")
                         .arg(name, shownName, why));
            continue;
        }
        if (archive_entry_size_is_set(entry)) {
            declaredBytes += std::max<std::int64_t>(0, archive_entry_size(entry));
            if (declaredBytes > options.maxUnpackedBytes) {
                refuse(tooLarge);
                return nullptr;
            }
        }

        const QString target = result->_folderPath + QLatin1Char('/') + relative;
        archive_entry_copy_pathname(entry, QFile::encodeName(target).constData());
        archive_entry_set_perm(entry, type == AE_IFDIR ? 0700 : 0600);
        if (archive_write_header(writer.get(), entry) < ARCHIVE_WARN) {
            CN_ERROR(QStringLiteral("ExtractedArchive: Unable to extract \"%1\" of \"%2\": %3")
                         .arg(name, shownName, lastError(writer.get())));
            continue;
        }

        bool failed = false;
        std::int64_t extent = 0;
        while (type == AE_IFREG) {
            const void* block = nullptr;
            size_t size = 0;
            la_int64_t offset = 0;
            const int r = archive_read_data_block(reader.get(), &block, &size, &offset);
            if (r == ARCHIVE_EOF) break;
            if (r < ARCHIVE_WARN) {
                CN_ERROR(QStringLiteral("ExtractedArchive: Unable to extract \"%1\" of \"%2\": %3")
                             .arg(name, shownName, lastError(reader.get())));
                failed = true;
                break;
            }
            extent = std::max<std::int64_t>(extent, std::int64_t(offset) + std::int64_t(size));
            if (unpackedBytes + extent > options.maxUnpackedBytes) {
                refuse(tooLarge);
                return nullptr;
            }
            if (archive_write_data_block(writer.get(), block, size, offset) < ARCHIVE_WARN) {
                CN_ERROR(QStringLiteral("ExtractedArchive: Unable to write \"%1\": %2")
                             .arg(target, lastError(writer.get())));
                failed = true;
                break;
            }
        }
        unpackedBytes += extent;
        archive_write_finish_entry(writer.get());
        if (failed) {
            // A member cut short is not left half written; the reader cannot go on after it.
            QFile::remove(target);
            break;
        }
        ++result->_written;
        CN_TRACE(QStringLiteral("ExtractedArchive: Extracted \"%1\"").arg(relative));
    }
    archive_write_close(writer.get());
    return result;
}

}  // namespace platform
