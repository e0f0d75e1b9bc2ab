#include "subtitles/vobsub/vobsub_subtitles.h"

#include "platform/log.h"

#include <QFileInfo>

#include <chrono>
#include <limits>
#include <string_view>

namespace {

// The header is the first line: at most 999 bytes, as one read of a 1000-byte line buffer.
constexpr qint64 kHeaderLineSize = 1000;

}  // namespace

const CNSubtitlesClass& CNVobSubSubtitles::formatClass() {
    static const CNSubtitlesClassOf<CNVobSubSubtitles> sClass;
    return sClass;
}

QStringList CNVobSubSubtitles::extensionsList() {
    static const QStringList sExtensions{QStringLiteral("idx")};
    return sExtensions;
}

bool CNVobSubSubtitles::isFileFormatValid(const QString& path) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) return false;
    const QByteArray line = file.readLine(kHeaderLineSize);
    file.close();
    if (line.isEmpty()) return false;
    if (!CNVobSubInfo::isIndexHeader(std::string_view(line.constData(), std::size_t(line.size()))))
        return false;
    const QString base = CNVobSubInfo::pathWithoutExtension(path);
    return QFileInfo(base + QLatin1String(".sub")).isFile() ||
           QFileInfo(base + QLatin1String(".rar")).isFile();
}

std::vector<std::shared_ptr<CNSubtitles>> CNVobSubSubtitles::_subtitlesWithFilePath(
    const QString& path, const CNSubtitlesOwner& owner) {
    std::shared_ptr<CNVobSubInfo> info = CNVobSubInfo::infoWithFile(path);
    if (!info || info->streams().empty()) return {};
    // The file may have changed since the registry tested it.
    if (!isFileFormatValid(path)) return {};
    std::vector<std::shared_ptr<CNSubtitles>> streams;
    streams.reserve(info->streams().size());
    for (std::size_t i = 0; i < info->streams().size(); ++i)
        streams.push_back(std::make_shared<CNVobSubSubtitles>(path, owner, info, int32_t(i)));
    return streams;
}

CNVobSubSubtitles::CNVobSubSubtitles(const QString& path, const CNSubtitlesOwner& owner,
                                     std::shared_ptr<CNVobSubInfo> info, int32_t idx)
    : CNSubtitles(path, owner), _idx(idx), _subInfo(std::move(info)) {
    _type = kCNVobSubSubtitlesType;
    _timeScaleAdjustment = float(owner.timeScale) / 1000.0f;
}

CNVobSubSubtitles::CNVobSubSubtitles(const QString& path, const CNSubtitlesOwner& owner)
    : CNVobSubSubtitles(path, owner, nullptr, 0) {}

CNVobSubSubtitles::~CNVobSubSubtitles() {
    // The worker reads this object's fields: it must have stopped before any of them goes.
    _stopWorker();
}

const CNVobSubStreamInfo* CNVobSubSubtitles::streamInfo() const {
    if (!_subInfo || _idx < 0 || std::size_t(_idx) >= _subInfo->streams().size()) return nullptr;
    return &_subInfo->streams()[std::size_t(_idx)];
}

QSizeF CNVobSubSubtitles::size() const {
    return _subInfo ? _subInfo->size() : QSizeF();
}

float CNVobSubSubtitles::aspectRatio() const {
    const QSizeF frame = size();
    if (!(frame.height() > 0)) return 0;
    return float(frame.width()) / float(frame.height());
}

bool CNVobSubSubtitles::onlyForced() const {
    return _subInfo && _subInfo->onlyForced();
}

QString CNVobSubSubtitles::title() const {
    const CNVobSubStreamInfo* language = streamInfo();
    const QString fileName = QFileInfo(_path).fileName();
    if (!language) return fileName;
    return QStringLiteral("%1, %2").arg(language->languageName(), fileName);
}

QString CNVobSubSubtitles::_dataFileName() const {
    if (_subInfo && !_subInfo->subPath().isEmpty()) return QFileInfo(_subInfo->subPath()).fileName();
    // No data file was found: the name it would have beside the index.
    return QFileInfo(CNVobSubInfo::pathWithoutExtension(_path) + QLatin1String(".sub")).fileName();
}

QRectF CNVobSubSubtitles::placementRect(const CNVobSubPacket::Box& area) const {
    if (!_subInfo) return {};
    const CNVobSubInfo& info = *_subInfo;
    float x = float(area.left) * info.scaleX();
    float y = float(area.top) * info.scaleY();
    const float w = float(area.right - area.left) * info.scaleX();
    const float h = float(area.bottom - area.top) * info.scaleY();
    if (info.align()) {
        // Anchored at the origin: the picture's left, centre or right, and top, centre or
        // bottom, lies on it.
        switch (info.alignH()) {
            case 0:
                x = 0;
                break;
            case 1:
                x = -w / 2;
                break;
            case 2:
                x = -w;
                break;
            default:
                break;
        }
        switch (info.alignV()) {
            case 0:
                y = 0;
                break;
            case 1:
                y = -h / 2;
                break;
            case 2:
                y = -h;
                break;
            default:
                break;
        }
    }
    x += float(info.origin().x());
    y += float(info.origin().y());
    // The index measures y downward from the top of the frame, entries upward from its bottom.
    y = float(info.size().height()) - y - h;
    return QRectF(x, y, w, h);
}

std::pair<int32_t, int32_t> CNVobSubSubtitles::entryTimes(int64_t timestamp, int displayTime) const {
    // In 64 bits, held in the 32-bit range of movie times as the text formats hold theirs.
    int64_t end = 0;
    if (__builtin_add_overflow(timestamp, int64_t(displayTime), &end))
        end = std::numeric_limits<int64_t>::max();
    return {ajustToMovieTimeScale(timestamp), ajustToMovieTimeScale(end)};
}

void CNVobSubSubtitles::_preload() {
    const auto t0 = std::chrono::steady_clock::now();
    _skipped = 0;
    const CNVobSubStreamInfo* language = streamInfo();
    auto file = std::make_unique<QFile>(_subInfo ? _subInfo->subPath() : QString());
    if (!language || _subInfo->subPath().isEmpty() || !file->open(QIODevice::ReadOnly)) {
        CN_ERROR(QStringLiteral("%1: Unable to open subtitles file \"%2\" for reading.")
                     .arg(QLatin1String(kClassName), _dataFileName()));
    } else {
        _subFile = std::move(file);
        _subFileSize = _subFile->size();
        CN_TRACE(
            QStringLiteral("%1: Begin parsing subtitles file \"%2\"%3.")
                .arg(QLatin1String(kClassName), QFileInfo(_path).fileName(), QStringLiteral(" threaded")));
        _iter = 0;
        while (std::shared_ptr<CNSubtitle> subtitle = readSubtitle()) {
            _appendSubtitle(std::move(subtitle));
            if (_isAborted()) break;
        }
        _iter = 0;
        _subFile.reset();
        if (_skipped > 0) {
            CN_ERROR(
                QStringLiteral("%1: Left out %2 of the %3 subpictures of \"%4\": they could not be read.")
                    .arg(QLatin1String(kClassName))
                    .arg(_skipped)
                    .arg(language->subPos().size())
                    .arg(_dataFileName()));
        }
        CN_TRACE(QStringLiteral("%1: End parsing subtitles, %2 entries loaded.")
                     .arg(QLatin1String(kClassName))
                     .arg(count()));
    }
    CN_TRACE(
        QStringLiteral("%1: Preload Time: %2")
            .arg(QLatin1String(kClassName))
            .arg(std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count(), 6, 'f', 5));
}

std::shared_ptr<CNSubtitle> CNVobSubSubtitles::readSubtitle() {
    const CNVobSubStreamInfo* language = streamInfo();
    if (!language || !_subFile) return nullptr;
    const std::vector<CNVobSubPos>& positions = language->subPos();
    while (_iter < positions.size()) {
        const CNVobSubPos& pos = positions[_iter++];
        // A damaged subpicture costs only itself: the ones after it are still read. (One that
        // lies past the end of the data file is not even looked for.)
        // Its pieces lie before the language's next subpicture.
        const std::uint64_t limit = _iter < positions.size() && positions[_iter]._pos > pos._pos
                                        ? positions[_iter]._pos
                                        : ~std::uint64_t(0);
        std::unique_ptr<CNVobSubPacket> packet;
        if (pos._pos < std::uint64_t(_subFileSize))
            packet = CNVobSubPacket::packetWithFile(_subFile.get(), pos, language->index(), limit);
        if (!packet) {
            ++_skipped;
            if (_isAborted()) return nullptr;
            continue;
        }
        const auto [start, end] = entryTimes(pos._timestamp, packet->displayTime());
        const QImage picture = packet->decodeWithInfo(*_subInfo);  // narrows rect() to the visible part
        auto subtitle = CNSubtitle::subtitleWithImage(picture, start, end);
        // Without a stop-display command the subpicture lasts until the next one starts.
        _linkToPrevious(subtitle, packet->displayTime() == 0);
        subtitle->setRect(placementRect(packet->rect()));
        subtitle->setForced(packet->forced());
        return subtitle;
    }
    return nullptr;
}
