#pragma once
// CNSubtitleSearch: one run of the wider subtitle search for a movie file (see
// CNSubtitleSource): Subs/ folders, files of other releases, archives, in that order, each in
// name order. Main thread; made and run once.

#include "subtitles/subtitle_source_names.h"
#include "subtitles/subtitles.h"

#include <QFileInfo>
#include <QString>
#include <QStringList>

#include <memory>
#include <vector>

class CNSubtitleArchive;
class CNSubtitleSource;

namespace platform {
struct ArchiveMember;
}

class CNSubtitleSearch {
  public:
    using SubtitleList = std::vector<std::shared_ptr<CNSubtitles>>;

    CNSubtitleSearch(const CNSubtitleSource& source, const QString& moviePath, const CNSubtitlesOwner& owner);
    // The streams found, leaving out the files of the movie's folder named in `taken`.
    SubtitleList run(const QStringList& taken);

    // The names of the folders searched beside a movie (compared without regard to case).
    static const QStringList& subtitleFolderNames();
    // The longest beginning they share.
    static const QString& subtitleFolderNamesPrefix();
    // The extensions of the archives searched.
    static const QStringList& archiveTypes();

  private:
    void searchSubtitleFolder(const QFileInfo& folder);
    void searchOtherReleases(const QStringList& taken);
    void searchArchive(const QFileInfo& archive);
    void addFile(const QFileInfo& file, const QString& place);
    // One stream per language of a VobSub index inside an archive.
    void addArchivedIndex(const std::shared_ptr<CNSubtitleArchive>& archive,
                          const platform::ArchiveMember& member, const QString& place,
                          const QString& language);
    bool isSubtitleFile(const QFileInfo& file) const;
    bool isArchive(const QFileInfo& file) const;

    const CNSubtitleSource& _source;
    QFileInfo _movie;
    CNSubtitleName _name;
    CNSubtitlesOwner _owner;
    QStringList _types;
    SubtitleList _found;
    QList<QFileInfo> _archives;
};
