#pragma once
// Extraction of RAR archives (RAR4 and RAR5) with libarchive, for subtitle data shipped packed
// beside a movie.
//
// An archive is extracted into a private folder made for it alone (mode 0700, a fresh unique
// name under the temporary directory), as <private folder>/<folder name>/<members>, with member
// names lower-cased. Only regular files and folders are written: members whose names are
// absolute or contain "..", links, devices and encrypted members are skipped with an "ERROR: "
// line, and nothing is ever written outside the private folder. An archive that unpacks to more
// than a bound (1 GiB) or holds too many members is refused as a whole.
//
// The ExtractedArchive object owns the private folder and deletes it, contents included, when it
// is destroyed; share it (std::shared_ptr) among everything that reads the extracted files. A
// folder left behind by a crash is never reused (every extraction makes a new one) and is swept
// away by a later extraction once no living process holds it.
//
// Thread: any; extraction blocks the calling thread until the archive has been read.

#include <QString>

#include <cstdint>
#include <memory>

namespace platform {

struct ArchiveExtractOptions {
    // Folder in which the private folder is made; empty for the user's temporary directory.
    QString temporaryRoot;
    // Refuse archives whose members add up to more than this many bytes.
    std::int64_t maxUnpackedBytes = std::int64_t(1) << 30;
    // Refuse archives with more members than this (folders count).
    int maxMembers = 10000;
};

class ExtractedArchive {
  public:
    // Extracts the RAR archive at `archivePath` into a new private folder holding a folder named
    // `folderName` (a single path component; an empty, "." or ".." name becomes "archive").
    // Null when the archive cannot be read or is refused; an "ERROR: " line then says why.
    // Members that were skipped are named in "ERROR: " lines but do not fail the extraction.
    static std::shared_ptr<ExtractedArchive> extractRar(const QString& archivePath, const QString& folderName,
                                                        const ArchiveExtractOptions& options = {});

    ~ExtractedArchive();
    ExtractedArchive(const ExtractedArchive&) = delete;
    ExtractedArchive& operator=(const ExtractedArchive&) = delete;

    // <private folder>/<folder name>, without a trailing "/".
    QString folderPath() const { return _folderPath; }
    // The private folder itself (deleted with this object).
    QString privatePath() const { return _privatePath; }
    // Number of files and folders written.
    int writtenMembers() const { return _written; }

    // Prefix of the private folders' names inside the temporary root.
    static QString privateFolderPrefix();

  private:
    ExtractedArchive() = default;

    QString _privatePath;
    QString _folderPath;
    int _lockFd = -1;
    int _written = 0;
};

}  // namespace platform
