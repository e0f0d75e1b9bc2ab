#include "platform/system/archive.h"

#include "platform/core/file_names.h"
#include "platform/core/log.h"
#include "platform/system/archive_rar5.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSet>
#include <QStringList>

#include <archive.h>
#include <archive_entry.h>

#include <fcntl.h>
#include <ftw.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>
#include <algorithm>
#include <atomic>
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
// The longest name of one path component most file systems take.
constexpr qsizetype kMaxComponentBytes = 255;

// The bytes written by the extracted archives alive in this process.
std::atomic<std::int64_t> gBytesInUse{0};

QString lastError(archive* a) {
    const char* text = archive_error_string(a);
    return text ? QString::fromUtf8(text) : QStringLiteral("unknown error");
}

QString memberName(archive_entry* entry) {
    if (const char* utf8 = archive_entry_pathname_utf8(entry)) return QString::fromUtf8(utf8);
    if (const char* native = archive_entry_pathname(entry)) return QFile::decodeName(native);
    return {};
}

// The member name as a relative path inside the extraction folder, lower-cased; empty (with the
// reason in `why`) when the name must not be written.
QString safeRelativeName(const QString& name, int maxNameBytes, QString* why) {
    if (name.startsWith(QLatin1Char('/'))) {
        *why = QStringLiteral("absolute name");
        return {};
    }
    if (name.toUtf8().size() > maxNameBytes) {
        *why = QStringLiteral("name too long");
        return {};
    }
    QStringList parts;
    for (const QString& part : name.split(QLatin1Char('/'), Qt::SkipEmptyParts)) {
        if (part == QLatin1String(".")) continue;
        if (part == QLatin1String("..")) {
            *why = QStringLiteral("name contains \"..\"");
            return {};
        }
        if (part.toUtf8().size() > kMaxComponentBytes) {
            *why = QStringLiteral("name too long");
            return {};
        }
        parts << part.toLower();
    }
    if (parts.isEmpty()) *why = QStringLiteral("empty name");
    return parts.join(QLatin1Char('/'));
}

// Makes the lock file of a new private folder and takes its lock; the file appears under its
// final name only once locked, so a concurrent sweep never sees it unlocked.
UniqueFd lockPrivateFolder(const QString& privatePath) {
    const QByteArray temp = FileNames::encode(privatePath + QLatin1Char('/') + QLatin1String(kLockTempName));
    const QByteArray finalPath = FileNames::encode(privatePath + QLatin1Char('/') + QLatin1String(kLockName));
    UniqueFd fd(open(temp.constData(), O_RDWR | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600));
    if (!fd.valid()) return {};
    if (flock(fd.get(), LOCK_EX | LOCK_NB) != 0 || rename(temp.constData(), finalPath.constData()) != 0)
        return {};
    return fd;
}

// Whether the private folder at `path` belongs to a process that is gone.
bool isStaleFolder(const QString& path) {
    const QByteArray native = FileNames::encode(path);
    struct stat st {};
    if (lstat(native.constData(), &st) != 0 || !S_ISDIR(st.st_mode) || st.st_uid != getuid()) return false;
    const QByteArray lockPath = FileNames::encode(path + QLatin1Char('/') + QLatin1String(kLockName));
    const UniqueFd fd(open(lockPath.constData(), O_RDWR | O_NOFOLLOW | O_CLOEXEC));
    if (fd.valid()) return flock(fd.get(), LOCK_EX | LOCK_NB) == 0;
    return errno == ENOENT && std::time(nullptr) - st.st_mtime > kUnlockedFolderAge;
}

// Removes the folder at `path` and everything in it, by their bytes (QDir would leave a name
// that is not UTF-8, and its folder with it), without following links.
void removeTree(const QString& path) {
    const auto removeOne = [](const char* name, const struct stat*, int, struct FTW*) {
        ::remove(name);
        return 0;
    };
    nftw(FileNames::encode(path).constData(), removeOne, 16, FTW_DEPTH | FTW_PHYS);
}

QString resolvedRoot(const QString& temporaryRoot) {
    // The writer refuses to extract through any symbolic link, and the temporary directory
    // itself may be reached through one.
    return QFileInfo(temporaryRoot.isEmpty() ? QDir::tempPath() : temporaryRoot).canonicalFilePath();
}

}  // namespace

// One extraction or listing of an archive, as named steps: open the reader, make the private
// folder, then for each member admit it (names, kinds, bounds), write its header and copy its
// data. Its checks are the same for a listing, which writes nothing.
class ArchiveExtraction {
  public:
    ArchiveExtraction(const QString& archivePath, const ArchiveExtractOptions& options)
        : _path(archivePath),
          _shown(ExtractedArchive::escapedName(QFileInfo(archivePath).fileName())),
          _options(options) {}

    bool openReader();
    bool makePrivateFolder(const QString& folderName);
    // Runs over every member; false when the archive was refused or the run was stopped.
    bool run(bool write);

    std::shared_ptr<ExtractedArchive> result() { return std::move(_result); }
    std::vector<ArchiveMember> members() { return std::move(_members); }

  private:
    enum class Next { Go, Stop, Refuse };

    void refuse(const QString& why) const {
        CN_ERROR(QStringLiteral("ExtractedArchive: Refusing archive \"%1\": %2").arg(_shown, why));
    }
    void skip(const QString& name, const QString& why) const {
        CN_ERROR(QStringLiteral("ExtractedArchive: Skipping member \"%1\" of \"%2\": %3")
                     .arg(ExtractedArchive::escapedName(name), _shown, why));
    }
    bool stopped() const;
    // The relative name a member is written under; empty when it is skipped (and logged).
    QString admit(archive_entry* entry, const QString& name);
    Next countDeclaredSize(archive_entry* entry);
    Next writeMember(archive_entry* entry, const QString& name, const QString& relative);
    Next copyData(const QString& name, const QString& target, const Rar5MemberFacts* facts,
                  std::int64_t* extent);

    QString _path;
    QString _shown;
    const ArchiveExtractOptions& _options;
    ReadArchive _reader;
    WriteArchive _writer;
    Rar5Facts _rar5;
    std::shared_ptr<ExtractedArchive> _result;
    std::vector<ArchiveMember> _members;
    QSet<QString> _writtenFiles;
    int _count = 0;
    std::int64_t _declaredBytes = 0;
    std::int64_t _unpackedBytes = 0;
};

bool ArchiveExtraction::stopped() const {
    if (!_options.stop.stop_requested()) return false;
    CN_TRACE(QStringLiteral("ExtractedArchive: Extraction of \"%1\" stopped").arg(_shown));
    return true;
}

bool ArchiveExtraction::openReader() {
    _reader.reset(archive_read_new());
    if (!_reader) {
        CN_ERROR(QStringLiteral("ExtractedArchive: Unable to read \"%1\". Memory full?").arg(_shown));
        return false;
    }
    // Registering every format on top of RAR5 registers it twice: formats one by one.
    archive_read_support_format_rar(_reader.get());
    archive_read_support_format_rar5(_reader.get());
    if (_options.formats == ArchiveFormats::Any) {
        archive_read_support_format_zip(_reader.get());
        archive_read_support_format_7zip(_reader.get());
        archive_read_support_filter_all(_reader.get());
    }
    if (archive_read_open_filename(_reader.get(), FileNames::encode(_path).constData(), 64 * 1024) !=
        ARCHIVE_OK) {
        CN_ERROR(QStringLiteral("ExtractedArchive: Unable to open archive \"%1\": %2")
                     .arg(_shown, lastError(_reader.get())));
        return false;
    }
    // libarchive does not say which RAR5 members are encrypted, nor check their CRCs.
    _rar5 = scanRar5Headers(_path, 2 * _options.maxMembers + 2);
    if (_rar5.headersEncrypted) {
        refuse(QStringLiteral("it is encrypted (password-protected archives are not supported)"));
        return false;
    }
    return true;
}

bool ArchiveExtraction::makePrivateFolder(const QString& folderName) {
    const QString root = resolvedRoot(_options.temporaryRoot);
    if (root.isEmpty()) {
        CN_ERROR(
            QStringLiteral("ExtractedArchive: No temporary folder at \"%1\"").arg(_options.temporaryRoot));
        return false;
    }
    ExtractedArchive::sweepStaleFolders(root);
    QByteArray pattern = FileNames::encode(root + QLatin1Char('/') + ExtractedArchive::privateFolderPrefix() +
                                           QLatin1String("XXXXXX"));
    if (!mkdtemp(pattern.data())) {  // mode 0700
        CN_ERROR(QStringLiteral("ExtractedArchive: Unable to create a temporary folder in \"%1\"").arg(root));
        return false;
    }
    _result.reset(new ExtractedArchive);
    _result->_privatePath = FileNames::decode(pattern);
    // Unlocked, the folder could be taken for a stale one and swept away while in use.
    _result->_lock = lockPrivateFolder(_result->_privatePath);
    if (!_result->_lock.valid()) {
        CN_ERROR(QStringLiteral("ExtractedArchive: Unable to lock \"%1\"").arg(_result->_privatePath));
        return false;
    }
    QString inner = folderName;
    if (inner.isEmpty() || inner == QLatin1String(".") || inner == QLatin1String("..") ||
        inner.contains(QLatin1Char('/')))
        inner = QStringLiteral("archive");
    _result->_folderPath = _result->_privatePath + QLatin1Char('/') + inner;
    if (mkdir(FileNames::encode(_result->_folderPath).constData(), 0700) != 0) {
        CN_ERROR(QStringLiteral("ExtractedArchive: Unable to create \"%1\"").arg(_result->_folderPath));
        return false;
    }
    _writer.reset(archive_write_disk_new());
    if (!_writer) return false;
    // Our own checks keep every name inside the folder; the writer's secure flags refuse ".."
    // and writing through symbolic links on top of that. Owners, permissions, times, ACLs and
    // extended attributes of the archive are not restored.
    archive_write_disk_set_options(_writer.get(),
                                   ARCHIVE_EXTRACT_SECURE_SYMLINKS | ARCHIVE_EXTRACT_SECURE_NODOTDOT);
    return true;
}

QString ArchiveExtraction::admit(archive_entry* entry, const QString& name) {
    const mode_t type = archive_entry_filetype(entry);
    QString why;
    QString relative;
    if (archive_entry_hardlink(entry) || archive_entry_symlink(entry) || type == AE_IFLNK) {
        why = QStringLiteral("links are not extracted");
    } else if (type != AE_IFREG && type != AE_IFDIR) {
        why = QStringLiteral("not a file or folder");
    } else if (archive_entry_is_encrypted(entry) || _rar5.members.value(name).encrypted) {
        why = QStringLiteral("encrypted (password-protected members are not supported)");
    } else {
        relative = safeRelativeName(name, _options.maxNameBytes, &why);
    }
    if (!relative.isEmpty() && type == AE_IFREG && _writtenFiles.contains(relative)) {
        why = QStringLiteral("its name differs from an earlier member's only in case");
        relative.clear();
    }
    if (relative.isEmpty()) {
        skip(name, why);
        return {};
    }
    if (type == AE_IFREG) _writtenFiles.insert(relative);
    return relative;
}

ArchiveExtraction::Next ArchiveExtraction::countDeclaredSize(archive_entry* entry) {
    if (!archive_entry_size_is_set(entry)) return Next::Go;
    _declaredBytes += std::max<std::int64_t>(0, archive_entry_size(entry));
    if (_declaredBytes <= _options.maxUnpackedBytes) return Next::Go;
    refuse(QStringLiteral("it unpacks to more than %1 bytes").arg(_options.maxUnpackedBytes));
    return Next::Refuse;
}

ArchiveExtraction::Next ArchiveExtraction::copyData(const QString& name, const QString& target,
                                                    const Rar5MemberFacts* facts, std::int64_t* extent) {
    std::uint32_t crc = 0;
    for (;;) {
        if (stopped()) return Next::Refuse;
        const void* block = nullptr;
        size_t size = 0;
        la_int64_t offset = 0;
        const int r = archive_read_data_block(_reader.get(), &block, &size, &offset);
        if (r == ARCHIVE_EOF) break;
        if (r < ARCHIVE_WARN) {
            CN_ERROR(QStringLiteral("ExtractedArchive: Unable to extract \"%1\" of \"%2\": %3")
                         .arg(ExtractedArchive::escapedName(name), _shown, lastError(_reader.get())));
            return Next::Stop;
        }
        const std::int64_t end = std::max<std::int64_t>(*extent, std::int64_t(offset) + std::int64_t(size));
        if (_unpackedBytes + end > _options.maxUnpackedBytes) {
            refuse(QStringLiteral("it unpacks to more than %1 bytes").arg(_options.maxUnpackedBytes));
            return Next::Refuse;
        }
        const std::int64_t grown = end - *extent;
        if (gBytesInUse.fetch_add(grown) + grown > _options.maxTotalBytes) {
            gBytesInUse.fetch_sub(grown);
            refuse(QStringLiteral("the extracted archives together would pass %1 bytes")
                       .arg(_options.maxTotalBytes));
            return Next::Refuse;
        }
        _result->_bytes += grown;
        *extent = end;
        if (facts) crc = crc32Update(crc, block, size);
        if (archive_write_data_block(_writer.get(), block, size, offset) < ARCHIVE_WARN) {
            CN_ERROR(QStringLiteral("ExtractedArchive: Unable to write \"%1\": %2")
                         .arg(ExtractedArchive::escapedName(target), lastError(_writer.get())));
            return Next::Stop;
        }
    }
    if (facts && crc != facts->crc) {
        skip(name, QStringLiteral("damaged (its checksum does not match)"));
        return Next::Stop;
    }
    return Next::Go;
}

ArchiveExtraction::Next ArchiveExtraction::writeMember(archive_entry* entry, const QString& name,
                                                       const QString& relative) {
    const mode_t type = archive_entry_filetype(entry);
    const QString target = _result->_folderPath + QLatin1Char('/') + relative;
    archive_entry_copy_pathname(entry, FileNames::encode(target).constData());
    archive_entry_set_perm(entry, type == AE_IFDIR ? 0700 : 0600);
    if (archive_write_header(_writer.get(), entry) < ARCHIVE_WARN) {
        CN_ERROR(QStringLiteral("ExtractedArchive: Unable to extract \"%1\" of \"%2\": %3")
                     .arg(ExtractedArchive::escapedName(name), _shown, lastError(_writer.get())));
        return Next::Go;
    }
    std::int64_t extent = 0;
    Next next = Next::Go;
    if (type == AE_IFREG) {
        const auto found = _rar5.members.constFind(name);
        const Rar5MemberFacts* facts = found != _rar5.members.cend() && found->hasCrc ? &*found : nullptr;
        next = copyData(name, target, facts, &extent);
    }
    _unpackedBytes += extent;
    archive_write_finish_entry(_writer.get());
    if (next != Next::Go) {
        // A member cut short or damaged is not left written; the reader cannot go on after it.
        ::unlink(FileNames::encode(target).constData());
        return next;
    }
    ++_result->_written;
    CN_TRACE(
        QStringLiteral("ExtractedArchive: Extracted \"%1\"").arg(ExtractedArchive::escapedName(relative)));
    return Next::Go;
}

bool ArchiveExtraction::run(bool write) {
    for (;;) {
        if (stopped()) return false;
        archive_entry* entry = nullptr;
        const int status = archive_read_next_header(_reader.get(), &entry);
        if (status == ARCHIVE_EOF) break;
        if (status == ARCHIVE_WARN) {
            CN_TRACE(QStringLiteral("ExtractedArchive: \"%1\": %2").arg(_shown, lastError(_reader.get())));
        } else if (status != ARCHIVE_OK) {
            CN_ERROR(QStringLiteral("ExtractedArchive: Unable to read archive \"%1\": %2")
                         .arg(_shown, lastError(_reader.get())));
            break;
        }
        if (++_count > _options.maxMembers) {
            refuse(QStringLiteral("it holds more than %1 members").arg(_options.maxMembers));
            return false;
        }
        const QString name = memberName(entry);
        const QString relative = admit(entry, name);
        if (relative.isEmpty()) continue;
        if (countDeclaredSize(entry) == Next::Refuse) return false;
        const bool folder = archive_entry_filetype(entry) == AE_IFDIR;
        if (!write) {
            _members.push_back(ArchiveMember{
                name, relative, archive_entry_size_is_set(entry) ? archive_entry_size(entry) : -1, folder});
            continue;
        }
        if (!folder && _options.wanted && !_options.wanted(relative)) continue;
        const Next next = writeMember(entry, name, relative);
        if (next == Next::Refuse) return false;
        if (next == Next::Stop) break;
    }
    if (_writer) archive_write_close(_writer.get());
    return true;
}

QString ExtractedArchive::privateFolderPrefix() {
    return QStringLiteral("cinelle-archive-");
}

std::int64_t ExtractedArchive::bytesInUse() {
    return gBytesInUse.load();
}

QString ExtractedArchive::escapedName(const QString& name) {
    QString out;
    out.reserve(name.size());
    // A name's bytes that are not UTF-8 as U+FFFD.
    for (const QChar c : FileNames::forDisplay(name)) {
        const char16_t u = c.unicode();
        if (u == u'\\') {
            out += QLatin1String("\\\\");
        } else if (u == u'\n') {
            out += QLatin1String("\\n");
        } else if (u == u'\r') {
            out += QLatin1String("\\r");
        } else if (u == u'\t') {
            out += QLatin1String("\\t");
        } else if (u < 0x20 || (u >= 0x7F && u < 0xA0) || u == 0x2028 || u == 0x2029) {
            out += QStringLiteral("\\u%1").arg(unsigned(u), 4, 16, QLatin1Char('0'));
        } else {
            out += c;
        }
    }
    return out;
}

void ExtractedArchive::sweepStaleFolders(const QString& root) {
    const QString folder = resolvedRoot(root);
    if (folder.isEmpty()) return;
    // Only real folders owned by this user, with the expected name, are considered.
    const QDir dir(folder);
    const QStringList names =
        dir.entryList({privateFolderPrefix() + QLatin1Char('*')},
                      QDir::Dirs | QDir::NoDotAndDotDot | QDir::Hidden | QDir::NoSymLinks);
    for (const QString& name : names) {
        const QString path = dir.filePath(name);
        if (!isStaleFolder(path)) continue;
        CN_TRACE(QStringLiteral("ExtractedArchive: Removing stale folder \"%1\"").arg(path));
        removeTree(path);
    }
}

bool ExtractedArchive::addCopy(const QString& source, const QString& name) {
    if (name.isEmpty() || name == QLatin1String(".") || name == QLatin1String("..") ||
        name.contains(QLatin1Char('/')))
        return false;
    QFile in;
    if (!FileNames::openForReading(&in, source)) return false;
    const QByteArray target = FileNames::encode(_folderPath + QLatin1Char('/') + name);
    const UniqueFd out(open(target.constData(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600));
    if (!out.valid()) return false;
    QByteArray block;
    while (!(block = in.read(64 * 1024)).isEmpty()) {
        for (qsizetype done = 0; done < block.size();) {
            const ssize_t n = write(out.get(), block.constData() + done, size_t(block.size() - done));
            if (n < 0 && errno == EINTR) continue;
            if (n <= 0) {
                ::unlink(target.constData());
                return false;
            }
            done += n;
        }
        _bytes += block.size();
        gBytesInUse.fetch_add(block.size());
    }
    if (in.error() == QFileDevice::NoError) return true;
    ::unlink(target.constData());
    return false;
}

ExtractedArchive::~ExtractedArchive() {
    if (!_privatePath.isEmpty()) removeTree(_privatePath);
    gBytesInUse.fetch_sub(_bytes);
}

std::shared_ptr<ExtractedArchive> ExtractedArchive::extract(const QString& archivePath,
                                                            const QString& folderName,
                                                            const ArchiveExtractOptions& options) {
    ArchiveExtraction extraction(archivePath, options);
    if (!extraction.openReader() || !extraction.makePrivateFolder(folderName) || !extraction.run(true))
        return nullptr;
    return extraction.result();
}

std::shared_ptr<ExtractedArchive> ExtractedArchive::extractRar(const QString& archivePath,
                                                               const QString& folderName,
                                                               const ArchiveExtractOptions& options) {
    ArchiveExtractOptions rarOnly = options;
    rarOnly.formats = ArchiveFormats::Rar;
    return extract(archivePath, folderName, rarOnly);
}

std::optional<std::vector<ArchiveMember>> ExtractedArchive::list(const QString& archivePath,
                                                                 const ArchiveExtractOptions& options) {
    ArchiveExtraction listing(archivePath, options);
    if (!listing.openReader() || !listing.run(false)) return std::nullopt;
    return listing.members();
}

}  // namespace platform
