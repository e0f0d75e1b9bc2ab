#pragma once
// CNSubtitleArchive and CNArchivedSubtitles: the subtitle files inside an archive beside a
// movie, listed from the archive's headers when the movie is opened and extracted only when one
// of their streams is first selected.
//
// CNSubtitleArchive lists the archive's subtitle members (with the checks and bounds of
// platform::ExtractedArchive) and, when asked, extracts them on a thread of its own into a
// private folder; the callers' completions then run on the main thread. It keeps the extraction
// and the streams read from it until release() (the subtitles controller releases the archives
// of a movie that is no longer current) or its destruction; the folder goes once the last of
// those streams has gone. Destruction and release stop a running extraction and wait for it.
//
// CNArchivedSubtitles stands in the movie's list for one member until the archive is
// extracted: it has its title and format number but no entries; resolved() then gives the stream
// read from the extracted file, which the controller shows in its place. A VobSub index whose
// pictures are packed in a RAR archive beside it (Film.idx, Film.rar) gets one per language of
// the index the same way: the archive's data file is extracted when one is selected, and the
// index is read beside it.
//
// Main thread, but for the extraction itself.

#include "platform/system/archive.h"
#include "subtitles/subtitles.h"

#include <QString>

#include <functional>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

class CNSubtitleArchive : public std::enable_shared_from_this<CNSubtitleArchive> {
  public:
    enum class State { Listed, Extracting, Extracted, Failed };

    // The archive at `path` with its subtitle members (by the extensions in `types`); null when
    // it cannot be read, is refused or holds none.
    static std::shared_ptr<CNSubtitleArchive> archiveWithPath(const QString& path, const QStringList& types);
    // The RAR archive at `path` holding the pictures of the VobSub index at `indexPath`: its one
    // member is the data file (".sub", the one named like the archive when there are several),
    // and the index is copied beside it once extracted. Null when it holds none.
    static std::shared_ptr<CNSubtitleArchive> archiveOfIndex(const QString& path, const QString& indexPath);
    ~CNSubtitleArchive();
    CNSubtitleArchive(const CNSubtitleArchive&) = delete;
    CNSubtitleArchive& operator=(const CNSubtitleArchive&) = delete;

    QString path() const { return _path; }
    const std::vector<platform::ArchiveMember>& members() const { return _members; }
    State state() const { return _state; }

    // Starts the extraction unless it is done or under way; `done` runs on the main thread once
    // it has ended (at once when it has).
    void extract(std::function<void()> done);
    // The stream of a member (the file's `streamIndex`th), once extracted (made on the first
    // call); null when it cannot be read.
    std::shared_ptr<CNSubtitles> streamOfMember(const QString& relativeName, int32_t streamIndex,
                                                const CNSubtitlesOwner& owner, const QString& place,
                                                const QString& language, const QString& origin);
    // The language codes of the VobSub index member `relativeName`, one per stream of the index
    // in order ("en" of "id: en, index: 0"); read from that member alone, extracted on the
    // calling thread into a private folder that goes before this returns. Empty when it cannot
    // be read or does not declare a size of at most 8 MiB.
    QStringList languagesOfIndex(const QString& relativeName) const;
    // Drops the extraction and the streams read from it; a later extract() extracts again.
    void release();

    // Bounds of a subtitle archive (at most 1,000 members, 256 MiB), in `temporaryRoot`.
    static platform::ArchiveExtractOptions extractOptions();
    // The folder extractions are made in (tests); empty: the user's temporary directory.
    static void setTemporaryRoot(const QString& root);

  private:
    CNSubtitleArchive() = default;
    void _finish(std::shared_ptr<platform::ExtractedArchive> extracted);

    QString _path;
    QStringList _types;
    std::vector<platform::ArchiveMember> _members;
    // For the pictures of an index: the index beside the archive.
    QString _outsideIndex;
    State _state = State::Listed;
    std::vector<std::function<void()>> _waiting;
    std::shared_ptr<platform::ExtractedArchive> _extracted;
    struct Made {
        QString relativeName;
        int32_t streamIndex;
        std::shared_ptr<CNSubtitles> stream;
    };
    std::vector<Made> _streams;
    // Last: destroyed first, so a running extraction stops while the rest is whole.
    std::jthread _worker;
};

class CNArchivedSubtitles : public CNSubtitles {
  public:
    // `path` is what the stream (and the one read from it) is saved and restored by: the
    // member's path inside the archive, or the index's.
    CNArchivedSubtitles(std::shared_ptr<CNSubtitleArchive> archive, const QString& relativeName, int32_t type,
                        const CNSubtitlesOwner& owner, const QString& path = {}, int32_t streamIndex = 0);

    // One stream per language of the VobSub index at `indexPath` when its pictures are only in
    // a RAR archive beside it; else none.
    static std::vector<std::shared_ptr<CNSubtitles>> streamsOfPackedIndex(const QString& indexPath,
                                                                          const CNSubtitlesOwner& owner);

    const std::shared_ptr<CNSubtitleArchive>& archive() const { return _archive; }
    QString relativeName() const { return _relativeName; }
    // The stream read from the extracted member (with this one's place and language); null
    // before the extraction has ended or when the member cannot be read.
    std::shared_ptr<CNSubtitles> resolved();
    int32_t streamIndex() const override { return _streamIndex; }
    const char* className() const override { return "CNArchivedSubtitles"; }

  protected:
    void _preload() override {}

  private:
    std::shared_ptr<CNSubtitleArchive> _archive;
    QString _relativeName;
    CNSubtitlesOwner _owner;
    int32_t _streamIndex = 0;
};
