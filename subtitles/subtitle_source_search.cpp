#include "subtitles/subtitle_source_search.h"

#include "platform/core/file_names.h"
#include "platform/core/log.h"
#include "subtitles/subtitle_source.h"
#include "subtitles/subtitle_source_archive.h"
#include "subtitles/subtitle_source_folder.h"

#include <algorithm>

namespace {

namespace FileNames = platform::FileNames;

// The files in `folder` that may be read but hidden ones, in name order (without regard to
// case). Listed and tested by their bytes (QDir and QFileInfo cannot name a file whose name is
// not UTF-8); the QFileInfo of each is for its name's parts only.
QList<QFileInfo> readableFiles(const QString& folder) {
    QStringList names = FileNames::entries(folder);
    std::sort(names.begin(), names.end(),
              [](const QString& a, const QString& b) { return a.compare(b, Qt::CaseInsensitive) < 0; });
    QList<QFileInfo> files;
    for (const QString& name : names) {
        const QString path = folder + QLatin1Char('/') + name;
        if (!name.startsWith(QLatin1Char('.')) && FileNames::isFile(path) && FileNames::isReadable(path))
            files << QFileInfo(path);
    }
    return files;
}

QString suffixOf(const QFileInfo& file) {
    return file.suffix().toLower();
}

// The rest of a file name without its extension.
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

const QString& CNSubtitleSearch::subtitleFolderNamesPrefix() {
    // What every name of subtitleFolderNames() begins with.
    static const QString prefix = [] {
        QString common = subtitleFolderNames().front();
        for (const QString& name : subtitleFolderNames()) {
            while (!name.startsWith(common)) common.chop(1);
        }
        return common;
    }();
    return prefix;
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
    return _types.contains(suffixOf(file)) && FileNames::isFile(file.filePath());
}

bool CNSubtitleSearch::isArchive(const QFileInfo& file) const {
    if (!archiveTypes().contains(suffixOf(file)) || !FileNames::isFile(file.filePath())) return false;
    // A RAR beside an index of the same name holds that index's pictures.
    struct stat index {};
    if (suffixOf(file) == QLatin1String("rar") &&
        FileNames::status(file.path() + QLatin1Char('/') + file.completeBaseName() + QLatin1String(".idx"),
                          &index))
        return false;
    return true;
}

CNSubtitleSearch::SubtitleList CNSubtitleSearch::run(const QStringList& taken) {
    if (_types.isEmpty()) return {};
    const QString folder = _movie.absolutePath() + QLatin1Char('/');
    // The batch's shared listing, looked up: only names of the kinds searched are looked at.
    const QStringList folders =
        CNSubtitleFolder::of(_movie.absolutePath()).namesWithPrefix(subtitleFolderNamesPrefix());
    for (const QString& name : folders) {
        if (!subtitleFolderNames().contains(name.toLower())) continue;
        const QFileInfo entry(folder + name);
        if (FileNames::isFolder(entry.filePath())) searchSubtitleFolder(entry);
    }
    searchOtherReleases(taken);
    const QString base = _movie.completeBaseName();
    // Asked again: the subfolders' listings may have taken its place.
    CNSubtitleFolder& listing = CNSubtitleFolder::of(_movie.absolutePath());
    for (const QString& name : listing.namesWithExtensions(archiveTypes())) {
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
    for (const QString& name : listing.namesWithExtensions(_types)) {
        const CNSubtitleName parsed = listing.parsedName(baseOfName(name));
        if (!parsed.episodeAgrees(_name) || (parsed.hasOwnTitle() && !parsed.sameMovie(_name))) continue;
        const QFileInfo entry(path + QLatin1Char('/') + name);
        if (FileNames::isFile(entry.filePath())) addFile(entry, shown + name);
    }
    const QStringList names = listing.names();  // a copy: the loop reads the folders inside
    for (const QString& name : names) {
        const CNSubtitleName parsed = listing.parsedName(name);
        const bool thisEpisode = !parsed.episode.isEmpty() && parsed.episode == _name.episode;
        if (!thisEpisode && !parsed.sameMovie(_name)) continue;
        const QString entry = path + QLatin1Char('/') + name;
        if (!FileNames::isFolder(entry)) continue;
        for (const QFileInfo& file : readableFiles(entry)) {
            if (isSubtitleFile(file)) addFile(file, shown + name + QLatin1Char('/') + file.fileName());
        }
    }
    for (const QString& name : listing.namesWithExtensions(archiveTypes())) {
        if (!listing.parsedName(baseOfName(name)).episodeAgrees(_name)) continue;
        const QFileInfo entry(path + QLatin1Char('/') + name);
        if (isArchive(entry)) _archives << entry;
    }
}

void CNSubtitleSearch::searchOtherReleases(const QStringList& taken) {
    const QString base = _movie.completeBaseName();
    CNSubtitleFolder& listing = CNSubtitleFolder::of(_movie.absolutePath());
    for (const QString& name : listing.namesMaybeOfMovie(_name, _types)) {
        if (taken.contains(name)) continue;
        // The name-prefix rule took (or left) those already.
        if (name.startsWith(base, Qt::CaseInsensitive)) continue;
        if (!listing.parsedName(baseOfName(name)).sameMovie(_name)) continue;
        const QFileInfo entry(_movie.absolutePath() + QLatin1Char('/') + name);
        if (FileNames::isFile(entry.filePath())) addFile(entry, name);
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
