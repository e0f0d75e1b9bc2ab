#include "subtitles/subtitle_source_archive.h"

#include "platform/core/file_names.h"
#include "platform/core/log.h"
#include "subtitles/vobsub/vobsub_subtitles.h"

#include <QCoreApplication>
#include <QFile>
#include <QFileInfo>
#include <QMetaObject>

#include <algorithm>

namespace {

QString gTemporaryRoot;

// The pictures of a VobSub index: a RAR archive of up to 1 GiB.
constexpr std::int64_t kMaxIndexDataBytes = std::int64_t(1) << 30;
// An index longer than this is not read for its languages.
constexpr qint64 kMaxIndexBytes = qint64(64) << 20;
// Nor one inside an archive longer than this (it is extracted on the main thread, as the movie
// opens; a film's index with ten languages is well under a megabyte).
constexpr std::int64_t kMaxArchivedIndexBytes = std::int64_t(8) << 20;

// The language codes of a VobSub index's "id:" lines, in order ("en" of "id: en, index: 0").
QStringList indexLanguages(const QString& indexPath) {
    QFile file;
    QStringList languages;
    if (!platform::FileNames::openForReading(&file, indexPath) || file.size() > kMaxIndexBytes)
        return languages;
    while (!file.atEnd()) {
        const QByteArray line = file.readLine(4096).trimmed();
        if (!line.startsWith("id:")) continue;
        const QByteArray code = line.mid(3).split(',').front().trimmed();
        languages << QString::fromLatin1(code).toLower();
    }
    return languages;
}

}  // namespace

platform::ArchiveExtractOptions CNSubtitleArchive::extractOptions() {
    platform::ArchiveExtractOptions options;
    options.temporaryRoot = gTemporaryRoot;
    options.formats = platform::ArchiveFormats::Any;
    options.maxMembers = 1000;
    options.maxUnpackedBytes = std::int64_t(256) << 20;
    return options;
}

void CNSubtitleArchive::setTemporaryRoot(const QString& root) {
    gTemporaryRoot = root;
}

std::shared_ptr<CNSubtitleArchive> CNSubtitleArchive::archiveWithPath(const QString& path,
                                                                      const QStringList& types) {
    const auto listed = platform::ExtractedArchive::list(path, extractOptions());
    if (!listed) return nullptr;
    std::shared_ptr<CNSubtitleArchive> archive(new CNSubtitleArchive);
    archive->_path = path;
    archive->_types = types;
    for (const platform::ArchiveMember& member : *listed) {
        if (!member.folder && types.contains(QFileInfo(member.relativeName).suffix()))
            archive->_members.push_back(member);
    }
    if (archive->_members.empty()) return nullptr;
    return archive;
}

std::shared_ptr<CNSubtitleArchive> CNSubtitleArchive::archiveOfIndex(const QString& path,
                                                                     const QString& indexPath) {
    platform::ArchiveExtractOptions options = extractOptions();
    options.formats = platform::ArchiveFormats::Rar;
    options.maxUnpackedBytes = kMaxIndexDataBytes;
    options.maxMembers = 10000;
    const auto listed = platform::ExtractedArchive::list(path, options);
    if (!listed) return nullptr;
    const QString preferred = QFileInfo(path).completeBaseName().toLower() + QLatin1String(".sub");
    const platform::ArchiveMember* data = nullptr;
    for (const platform::ArchiveMember& member : *listed) {
        if (member.folder || member.relativeName.contains(QLatin1Char('/')) ||
            QFileInfo(member.relativeName).suffix() != QLatin1String("sub"))
            continue;
        if (!data || member.relativeName == preferred) data = &member;
        if (member.relativeName == preferred) break;
    }
    if (!data) {
        CN_ERROR(QStringLiteral("CNSubtitleArchive: No VobSub data file in \"%1\"")
                     .arg(platform::ExtractedArchive::escapedName(QFileInfo(path).fileName())));
        return nullptr;
    }
    std::shared_ptr<CNSubtitleArchive> archive(new CNSubtitleArchive);
    archive->_path = path;
    archive->_types = {QStringLiteral("sub")};
    archive->_members = {*data};
    archive->_outsideIndex = indexPath;
    return archive;
}

CNSubtitleArchive::~CNSubtitleArchive() = default;

QStringList CNSubtitleArchive::languagesOfIndex(const QString& relativeName) const {
    const auto member = std::find_if(_members.begin(), _members.end(), [&](const platform::ArchiveMember& m) {
        return m.relativeName == relativeName;
    });
    if (member == _members.end() || member->size < 0 || member->size > kMaxArchivedIndexBytes) return {};
    platform::ArchiveExtractOptions options = extractOptions();
    options.wanted = [relativeName](const QString& relative) { return relative == relativeName; };
    const auto extracted = platform::ExtractedArchive::extract(_path, QStringLiteral("index"), options);
    if (!extracted) return {};
    return indexLanguages(extracted->folderPath() + QLatin1Char('/') + relativeName);
}

void CNSubtitleArchive::extract(std::function<void()> done) {
    if (_state == State::Extracted || _state == State::Failed) {
        if (done) done();
        return;
    }
    if (done) _waiting.push_back(std::move(done));
    if (_state == State::Extracting) return;
    _state = State::Extracting;
    platform::ArchiveExtractOptions options = extractOptions();
    const QStringList types = _types;
    options.wanted = [types](const QString& relative) {
        return types.contains(QFileInfo(relative).suffix());
    };
    const QString index = _outsideIndex;
    QString indexCopy;
    if (!index.isEmpty()) {
        // Only the data file, and the index read beside it.
        options.formats = platform::ArchiveFormats::Rar;
        options.maxUnpackedBytes = kMaxIndexDataBytes;
        options.maxMembers = 10000;
        const QString data = _members.front().relativeName;
        options.wanted = [data](const QString& relative) { return relative == data; };
        indexCopy = data.chopped(4) + QLatin1String(".idx");
    }
    const QString path = _path;
    const QString folder = QFileInfo(path).completeBaseName();
    const std::weak_ptr<CNSubtitleArchive> weak = weak_from_this();
    QObject* mainThread = QCoreApplication::instance();
    _worker = std::jthread([=](std::stop_token stop) mutable {
        options.stop = stop;
        std::shared_ptr<platform::ExtractedArchive> extracted =
            platform::ExtractedArchive::extract(path, folder, options);
        if (extracted && !index.isEmpty() && !extracted->addCopy(index, indexCopy)) extracted.reset();
        if (stop.stop_requested() || !mainThread) return;
        // The result goes to the main thread; an archive released meanwhile lets it go.
        QMetaObject::invokeMethod(
            mainThread,
            [weak, extracted = std::move(extracted)]() mutable {
                if (auto self = weak.lock()) self->_finish(std::move(extracted));
            },
            Qt::QueuedConnection);
    });
}

void CNSubtitleArchive::_finish(std::shared_ptr<platform::ExtractedArchive> extracted) {
    if (_state != State::Extracting) return;
    if (_worker.joinable()) _worker.join();
    _extracted = std::move(extracted);
    _state = _extracted ? State::Extracted : State::Failed;
    if (!_extracted)
        CN_ERROR(QStringLiteral("CNSubtitleArchive: No subtitles could be read from \"%1\"")
                     .arg(platform::ExtractedArchive::escapedName(QFileInfo(_path).fileName())));
    std::vector<std::function<void()>> waiting;
    waiting.swap(_waiting);
    for (auto& done : waiting) done();
}

std::shared_ptr<CNSubtitles> CNSubtitleArchive::streamOfMember(const QString& relativeName,
                                                               int32_t streamIndex,
                                                               const CNSubtitlesOwner& owner,
                                                               const QString& place, const QString& language,
                                                               const QString& origin) {
    if (_state != State::Extracted) return nullptr;
    for (const Made& made : _streams) {
        if (made.relativeName == relativeName && made.streamIndex == streamIndex) return made.stream;
    }
    const QString file = _extracted->folderPath() + QLatin1Char('/') + relativeName;
    std::vector<std::shared_ptr<CNSubtitles>> streams = CNSubtitles::subtitlesWithFilePath(file, owner);
    std::shared_ptr<CNSubtitles> stream;
    if (streamIndex >= 0 && size_t(streamIndex) < streams.size()) {
        const std::shared_ptr<CNSubtitles>& made = streams[size_t(streamIndex)];
        made->setFoundAt(place, language, origin);
        // The stream shares the extraction: the folder goes with the last holder of either.
        struct Holder {
            std::shared_ptr<platform::ExtractedArchive> extracted;
            std::shared_ptr<CNSubtitles> stream;  // destroyed first
        };
        auto holder = std::make_shared<Holder>(Holder{_extracted, made});
        stream = std::shared_ptr<CNSubtitles>(holder, holder->stream.get());
    }
    _streams.push_back(Made{relativeName, streamIndex, stream});
    return stream;
}

void CNSubtitleArchive::release() {
    if (_worker.joinable()) {
        _worker.request_stop();
        _worker.join();
    }
    if (_state == State::Listed) return;
    CN_TRACE(QStringLiteral("CNSubtitleArchive: Releasing \"%1\"")
                 .arg(platform::ExtractedArchive::escapedName(QFileInfo(_path).fileName())));
    _streams.clear();
    _extracted.reset();
    _waiting.clear();
    _state = State::Listed;
}

CNArchivedSubtitles::CNArchivedSubtitles(std::shared_ptr<CNSubtitleArchive> archive,
                                         const QString& relativeName, int32_t type,
                                         const CNSubtitlesOwner& owner, const QString& path,
                                         int32_t streamIndex)
    : CNSubtitles(path.isEmpty() ? archive->path() : path, owner),
      _archive(std::move(archive)),
      _relativeName(relativeName),
      _owner(owner),
      _streamIndex(streamIndex) {
    _type = type;
}

std::vector<std::shared_ptr<CNSubtitles>> CNArchivedSubtitles::streamsOfPackedIndex(
    const QString& indexPath, const CNSubtitlesOwner& owner) {
    const QFileInfo index(indexPath);
    if (index.suffix().toLower() != QLatin1String("idx")) return {};
    const QString base = index.path() + QLatin1Char('/') + index.completeBaseName();
    // With its data file beside it, the index is read at once as ever.
    if (platform::FileNames::isFile(base + QLatin1String(".sub")) ||
        !platform::FileNames::isFile(base + QLatin1String(".rar")))
        return {};
    if (!CNVobSubSubtitles::isFileFormatValid(indexPath)) return {};
    const QStringList languages = indexLanguages(indexPath);
    if (languages.isEmpty()) return {};
    const std::shared_ptr<CNSubtitleArchive> archive =
        CNSubtitleArchive::archiveOfIndex(base + QLatin1String(".rar"), indexPath);
    if (!archive) return {};
    const QString relative = archive->members().front().relativeName.chopped(4) + QLatin1String(".idx");
    std::vector<std::shared_ptr<CNSubtitles>> streams;
    for (qsizetype i = 0; i < languages.size(); ++i) {
        auto stream = std::make_shared<CNArchivedSubtitles>(archive, relative, kCNVobSubSubtitlesType, owner,
                                                            indexPath, int32_t(i));
        stream->setFoundAt(index.fileName(), languages[i].size() == 2 ? languages[i] : QString());
        streams.push_back(std::move(stream));
    }
    return streams;
}

std::shared_ptr<CNSubtitles> CNArchivedSubtitles::resolved() {
    return _archive->streamOfMember(_relativeName, _streamIndex, _owner, placeName(), nameLanguage(), path());
}
