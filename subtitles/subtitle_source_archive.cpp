#include "subtitles/subtitle_source_archive.h"

#include "platform/core/log.h"

#include <QCoreApplication>
#include <QFileInfo>
#include <QMetaObject>

namespace {

QString gTemporaryRoot;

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

CNSubtitleArchive::~CNSubtitleArchive() = default;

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
    const QString path = _path;
    const QString folder = QFileInfo(path).completeBaseName();
    const std::weak_ptr<CNSubtitleArchive> weak = weak_from_this();
    QObject* mainThread = QCoreApplication::instance();
    _worker = std::jthread([=](std::stop_token stop) mutable {
        options.stop = stop;
        std::shared_ptr<platform::ExtractedArchive> extracted =
            platform::ExtractedArchive::extract(path, folder, options);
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
                                                               const CNSubtitlesOwner& owner,
                                                               const QString& place,
                                                               const QString& language) {
    if (_state != State::Extracted) return nullptr;
    for (const auto& [name, stream] : _streams) {
        if (name == relativeName) return stream;
    }
    const QString file = _extracted->folderPath() + QLatin1Char('/') + relativeName;
    std::vector<std::shared_ptr<CNSubtitles>> streams = CNSubtitles::subtitlesWithFilePath(file, owner);
    std::shared_ptr<CNSubtitles> stream;
    if (!streams.empty()) {
        streams.front()->setFoundAt(place, language);
        // The stream shares the extraction: the folder goes with the last holder of either.
        struct Holder {
            std::shared_ptr<platform::ExtractedArchive> extracted;
            std::shared_ptr<CNSubtitles> stream;  // destroyed first
        };
        auto holder = std::make_shared<Holder>(Holder{_extracted, streams.front()});
        stream = std::shared_ptr<CNSubtitles>(holder, holder->stream.get());
    }
    _streams.emplace_back(relativeName, stream);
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
                                         const CNSubtitlesOwner& owner)
    : CNSubtitles(archive->path(), owner),
      _archive(std::move(archive)),
      _relativeName(relativeName),
      _owner(owner) {
    _type = type;
}

std::shared_ptr<CNSubtitles> CNArchivedSubtitles::resolved() {
    return _archive->streamOfMember(_relativeName, _owner, placeName(), nameLanguage());
}
