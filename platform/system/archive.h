#pragma once
// Extraction of archives (RAR4 and RAR5; also zip and 7z when asked) with libarchive, for
// subtitle files shipped packed beside a movie.
//
// An archive is extracted into a private folder made for it alone (mode 0700, a fresh unique
// name under the temporary directory), as <private folder>/<folder name>/<members>, with member
// names lower-cased. Only regular files and folders are written: members whose names are
// absolute, contain "..", or are too long, links, devices, encrypted members, members whose
// checksum does not match and members whose names differ from an earlier one's only in case are
// skipped with an "ERROR: " line (names escaped: control characters never reach the log raw),
// and nothing is ever written outside the private folder. An archive that unpacks to more than a
// bound (1 GiB) or holds too many members is refused as a whole, and so is one whose extraction
// would make the extracted archives alive in the process pass their joint bound.
//
// The ExtractedArchive object owns the private folder and deletes it, contents included, when it
// is destroyed; share it (std::shared_ptr) among everything that reads the extracted files. A
// folder left behind by a crash is never reused (every extraction makes a new one) and is swept
// away by sweepStaleFolders (at start-up, and before each extraction) once no living process
// holds it.
//
// Thread: any; extraction and listing block the calling thread until the archive has been read
// (or the stop token asks them to stop).

#include <QString>

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <stop_token>
#include <vector>

#include "platform/core/unique_fd.h"

namespace platform {

enum class ArchiveFormats {
    Rar,  // RAR4 and RAR5
    Any,  // RAR4, RAR5, zip and 7z
};

struct ArchiveExtractOptions {
    // Folder in which the private folder is made; empty for the user's temporary directory.
    QString temporaryRoot;
    // Refuse archives whose members add up to more than this many bytes.
    std::int64_t maxUnpackedBytes = std::int64_t(1) << 30;
    // Refuse archives with more members than this (folders count).
    int maxMembers = 10000;
    // Refuse an extraction that would make the bytes of every extracted archive alive in this
    // process pass this many.
    std::int64_t maxTotalBytes = std::int64_t(2) << 30;
    // Skip members whose names are longer than this many bytes (UTF-8).
    int maxNameBytes = 1024;
    ArchiveFormats formats = ArchiveFormats::Rar;
    // Writes only the files whose relative (lower-cased) names it accepts; null: every file.
    std::function<bool(const QString& relativeName)> wanted;
    // Asks a running extraction or listing to give up (it then returns nothing).
    std::stop_token stop;
};

// A member that passes the checks: its name as stored, and the lower-cased relative name it is
// extracted under.
struct ArchiveMember {
    QString name;
    QString relativeName;
    std::int64_t size = -1;  // -1: not declared
    bool folder = false;
};

class ExtractedArchive {
  public:
    // Extracts the archive at `archivePath` into a new private folder holding a folder named
    // `folderName` (a single path component; an empty, "." or ".." name becomes "archive").
    // Null when the archive cannot be read or is refused; an "ERROR: " line then says why.
    // Members that were skipped are named in "ERROR: " lines but do not fail the extraction.
    static std::shared_ptr<ExtractedArchive> extract(const QString& archivePath, const QString& folderName,
                                                     const ArchiveExtractOptions& options);
    // The same for RAR archives only, whatever `options.formats` says.
    static std::shared_ptr<ExtractedArchive> extractRar(const QString& archivePath, const QString& folderName,
                                                        const ArchiveExtractOptions& options = {});
    // The members extract would write, read from the headers alone (nothing is written), with
    // the same checks and bounds; nothing when the archive cannot be read or is refused.
    static std::optional<std::vector<ArchiveMember>> list(const QString& archivePath,
                                                          const ArchiveExtractOptions& options);

    ~ExtractedArchive();
    ExtractedArchive(const ExtractedArchive&) = delete;
    ExtractedArchive& operator=(const ExtractedArchive&) = delete;

    // <private folder>/<folder name>, without a trailing "/".
    QString folderPath() const { return _folderPath; }
    // The private folder itself (deleted with this object).
    QString privatePath() const { return _privatePath; }
    // Copies the file at `source` into folderPath() as `name` (one path component, not there
    // yet), by their bytes; false when it cannot.
    bool addCopy(const QString& source, const QString& name);
    // Number of files and folders written.
    int writtenMembers() const { return _written; }
    // Bytes of file data written.
    std::int64_t writtenBytes() const { return _bytes; }

    // Prefix of the private folders' names inside the temporary root.
    static QString privateFolderPrefix();
    // Removes the private folders in `root` (empty: the user's temporary directory) that no
    // living process holds: those of a player that was killed.
    static void sweepStaleFolders(const QString& root = {});
    // The bytes written by the extracted archives alive in this process.
    static std::int64_t bytesInUse();
    // `name` fit for a log line: control characters (line ends included) and backslashes
    // written as escapes.
    static QString escapedName(const QString& name);

  private:
    ExtractedArchive() = default;
    friend class ArchiveExtraction;

    QString _privatePath;
    QString _folderPath;
    UniqueFd _lock;
    int _written = 0;
    std::int64_t _bytes = 0;
};

}  // namespace platform
