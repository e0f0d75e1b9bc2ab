#include "subtitles/subtitle_source_search.h"

#include "platform/core/log.h"
#include "subtitles/subtitle_source.h"
#include "subtitles/subtitle_source_archive.h"
#include "subtitles/subtitle_source_folder.h"

#include <QDir>

#include <algorithm>

namespace {

QFileInfoList entries(const QString& folder, QDir::Filters filters) {
    return QDir(folder).entryInfoList(filters | QDir::NoDotAndDotDot | QDir::Readable,
                                      QDir::Name | QDir::IgnoreCase);
}

QString suffixOf(const QFileInfo& file) {
    return file.suffix().toLower();
}

// The extension (lower case) and the rest of a file name.
QString suffixOfName(const QString& name) {
    const qsizetype dot = name.lastIndexOf(u'.');
    return dot < 0 ? QString() : name.mid(dot + 1).toLower();
}
QString baseOfName(const QString& name) {
    const qsizetype dot = name.lastIndexOf(u'.');
    return dot < 0 ? name : name.left(dot);
}

// The format a member is taken for until it is read: its extension's, SubRip for ".txt" (as
// the registry tries first).
int32_t typeOfMember(const QString& relativeName) {
    const QString extension = QFileInfo(relativeName).suffix();
    if (extension == QLatin1String("txt")) return kCNSubRipSubtitlesType;
    return CNSubtitles::typeForExtension(extension);
}

}  // namespace

const QStringList& CNSubtitleSearch::subtitleFolderNames() {
    static const QStringList names{QStringLiteral("subs"), QStringLiteral("subtitles"),
                                   QStringLiteral("sub")};
    return names;
}

const QStringList& CNSubtitleSearch::archiveTypes() {
    static const QStringList types{QStringLiteral("zip"), QStringLiteral("rar"), QStringLiteral("7z")};
    return types;
}

CNSubtitleSearch::CNSubtitleSearch(const CNSubtitleSource& source, const QString& moviePath,
                                   const CNSubtitlesOwner& owner)
    : _source(source),
      _movie(moviePath),
      _name(CNSubtitleName::parse(_movie.completeBaseName())),
      _owner(owner),
      _types(source.fileTypes()) {}

bool CNSubtitleSearch::isSubtitleFile(const QFileInfo& file) const {
    return file.isFile() && _types.contains(suffixOf(file));
}

bool CNSubtitleSearch::isArchive(const QFileInfo& file) const {
    if (!file.isFile() || !archiveTypes().contains(suffixOf(file))) return false;
    // A RAR beside an index of the same name holds that index's pictures.
    if (suffixOf(file) == QLatin1String("rar") &&
        QFileInfo::exists(file.path() + QLatin1Char('/') + file.completeBaseName() + QLatin1String(".idx")))
        return false;
    return true;
}

CNSubtitleSearch::SubtitleList CNSubtitleSearch::run(const QStringList& taken) {
    if (_types.isEmpty()) return {};
    const QString folder = _movie.absolutePath() + QLatin1Char('/');
    // The batch's shared listing: only names of the kinds searched are looked at further.
    const QStringList names = CNSubtitleFolder::of(_movie.absolutePath()).names();
    for (const QString& name : names) {
        if (!subtitleFolderNames().contains(name.toLower())) continue;
        const QFileInfo entry(folder + name);
        if (entry.isDir()) searchSubtitleFolder(entry);
    }
    searchOtherReleases(names, taken);
    const QString base = _movie.completeBaseName();
    // Asked again: the subfolders' listings may have taken its place.
    CNSubtitleFolder& listing = CNSubtitleFolder::of(_movie.absolutePath());
    for (const QString& name : names) {
        if (!archiveTypes().contains(suffixOfName(name))) continue;
        if (!name.startsWith(base, Qt::CaseInsensitive) &&
            !listing.parsedName(baseOfName(name)).sameMovie(_name))
            continue;
        const QFileInfo entry(folder + name);
        if (isArchive(entry)) _archives << entry;
    }
    for (const QFileInfo& archive : _archives) searchArchive(archive);
    CN_TRACE(QStringLiteral("CNSubtitleSearch: %1 streams found around \"%2\".")
                 .arg(_found.size())
                 .arg(_movie.fileName()));
    return std::move(_found);
}

void CNSubtitleSearch::searchSubtitleFolder(const QFileInfo& folder) {
    // Its files unless they name another movie or episode, then the folders of this episode (one
    // folder per episode), then its archives unless they name another episode.
    const QString path = folder.filePath();
    const QString shown = folder.fileName() + QLatin1Char('/');
    CNSubtitleFolder& listing = CNSubtitleFolder::of(path);
    const QStringList names = listing.names();
    for (const QString& name : names) {
        if (!_types.contains(suffixOfName(name))) continue;
        const CNSubtitleName parsed = listing.parsedName(baseOfName(name));
        if (!parsed.episodeAgrees(_name) || (parsed.hasOwnTitle() && !parsed.sameMovie(_name))) continue;
        const QFileInfo entry(path + QLatin1Char('/') + name);
        if (entry.isFile()) addFile(entry, shown + name);
    }
    for (const QString& name : names) {
        const CNSubtitleName parsed = listing.parsedName(name);
        const bool thisEpisode = !parsed.episode.isEmpty() && parsed.episode == _name.episode;
        if (!thisEpisode && !parsed.sameMovie(_name)) continue;
        const QFileInfo entry(path + QLatin1Char('/') + name);
        if (!entry.isDir()) continue;
        for (const QFileInfo& file : entries(entry.filePath(), QDir::Files)) {
            if (isSubtitleFile(file)) addFile(file, shown + name + QLatin1Char('/') + file.fileName());
        }
    }
    for (const QString& name : names) {
        if (!archiveTypes().contains(suffixOfName(name))) continue;
        if (!listing.parsedName(baseOfName(name)).episodeAgrees(_name)) continue;
        const QFileInfo entry(path + QLatin1Char('/') + name);
        if (isArchive(entry)) _archives << entry;
    }
}

void CNSubtitleSearch::searchOtherReleases(const QStringList& names, const QStringList& taken) {
    const QString base = _movie.completeBaseName();
    CNSubtitleFolder& listing = CNSubtitleFolder::of(_movie.absolutePath());
    for (const QString& name : names) {
        if (!_types.contains(suffixOfName(name)) || taken.contains(name)) continue;
        // The name-prefix rule took (or left) those already.
        if (name.startsWith(base, Qt::CaseInsensitive)) continue;
        if (!listing.parsedName(baseOfName(name)).sameMovie(_name)) continue;
        const QFileInfo entry(_movie.absolutePath() + QLatin1Char('/') + name);
        if (entry.isFile()) addFile(entry, name);
    }
}

void CNSubtitleSearch::addFile(const QFileInfo& file, const QString& place) {
    const QString language = CNSubtitleName::parse(file.completeBaseName()).language;
    for (std::shared_ptr<CNSubtitles>& stream : _source.subtitlesWithFilePath(file.filePath(), _owner)) {
        stream->setFoundAt(place, language);
        CN_TRACE(QStringLiteral("CNSubtitleSearch: Found \"%1\".").arg(place));
        _found.push_back(std::move(stream));
    }
}

void CNSubtitleSearch::searchArchive(const QFileInfo& file) {
    const std::shared_ptr<CNSubtitleArchive> archive =
        CNSubtitleArchive::archiveWithPath(file.filePath(), _types);
    if (!archive) return;
    const QString place = QStringLiteral("in ") + file.fileName();
    const QString archiveLanguage = CNSubtitleName::parse(file.completeBaseName()).language;
    QStringList indexes;
    for (const platform::ArchiveMember& member : archive->members()) {
        if (QFileInfo(member.relativeName).suffix() == QLatin1String("idx"))
            indexes << member.relativeName.chopped(4);
    }
    for (const platform::ArchiveMember& member : archive->members()) {
        const QFileInfo inside(member.relativeName);
        // The data file of an index inside the archive is no stream of its own.
        if (inside.suffix() == QLatin1String("sub") && indexes.contains(member.relativeName.chopped(4)))
            continue;
        const CNSubtitleName name = CNSubtitleName::parse(inside.completeBaseName());
        if (!name.episodeAgrees(_name)) continue;
        const int32_t type = typeOfMember(member.relativeName);
        if (type < 0) continue;
        const QString language = name.language.isEmpty() ? archiveLanguage : name.language;
        if (type == kCNVobSubSubtitlesType) {
            addArchivedIndex(archive, member, place, language);
            continue;
        }
        auto stream =
            std::make_shared<CNArchivedSubtitles>(archive, member.relativeName, type, _owner,
                                                  file.filePath() + QLatin1Char('/') + member.relativeName);
        stream->setFoundAt(place, language);
        CN_TRACE(QStringLiteral("CNSubtitleSearch: Found \"%1\" %2.")
                     .arg(platform::ExtractedArchive::escapedName(member.name), place));
        _found.push_back(std::move(stream));
    }
}

void CNSubtitleSearch::addArchivedIndex(const std::shared_ptr<CNSubtitleArchive>& archive,
                                        const platform::ArchiveMember& member, const QString& place,
                                        const QString& language) {
    // As for an index on disk: a stream per language, each its language of the index where
    // that is a known two-letter code. An index that cannot be read gives one stream as before.
    const QStringList languages = archive->languagesOfIndex(member.relativeName);
    const QString path = archive->path() + QLatin1Char('/') + member.relativeName;
    for (qsizetype i = 0; i < std::max<qsizetype>(languages.size(), 1); ++i) {
        auto stream = std::make_shared<CNArchivedSubtitles>(archive, member.relativeName,
                                                            kCNVobSubSubtitlesType, _owner, path, int32_t(i));
        const QString own = languages.value(i);
        stream->setFoundAt(place, own.size() == 2 ? own : language);
        _found.push_back(std::move(stream));
    }
    CN_TRACE(QStringLiteral("CNSubtitleSearch: Found \"%1\" %2 (%3 languages).")
                 .arg(platform::ExtractedArchive::escapedName(member.name), place)
                 .arg(languages.size()));
}
