#include "subtitles/vobsub/vobsub_subtitles.h"

#include "platform/core/file_names.h"
#include "platform/core/log.h"
#include "subtitles/vobsub/vobsub_data_reader.h"
#include "subtitles/vobsub/vobsub_picture_store.h"

#include <QFileInfo>

#include <chrono>
#include <limits>
#include <string_view>

namespace {

// The header is the first line: at most 999 bytes, as one read of a 1000-byte line buffer.
constexpr qint64 kHeaderLineSize = 1000;
// A load reads its data file in pieces of this many bytes (the subpictures of a language lie in
// file order, a few blocks each).
constexpr qint64 kReadWindow = qint64(256) << 10;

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
    QFile file;
    if (!platform::FileNames::openForReading(&file, path)) return false;
    const QByteArray line = file.readLine(kHeaderLineSize);
    file.close();
    if (line.isEmpty()) return false;
    if (!CNVobSubInfo::isIndexHeader(std::string_view(line.constData(), std::size_t(line.size()))))
        return false;
    const QString base = CNVobSubInfo::pathWithoutExtension(path);
    return platform::FileNames::isFile(base + QLatin1String(".sub")) ||
           platform::FileNames::isFile(base + QLatin1String(".rar"));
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

CNVobSubSubtitles::~CNVobSubSubtitles() = default;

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
    const QString fileName = placeName();
    if (!language) return fileName;
    return QStringLiteral("%1, %2").arg(language->languageName(), fileName);
}

QString CNVobSubSubtitles::_dataFileName() const {
    return dataFileName(_subInfo.get(), _path);
}

QString CNVobSubSubtitles::dataFileName(const CNVobSubInfo* info, const QString& indexPath) {
    if (info && !info->subPath().isEmpty()) return QFileInfo(info->subPath()).fileName();
    // No data file was found: the name it would have beside the index.
    return QFileInfo(CNVobSubInfo::pathWithoutExtension(indexPath) + QLatin1String(".sub")).fileName();
}

QRectF CNVobSubSubtitles::placementRect(const CNVobSubPacket::Box& area) const {
    if (!_subInfo) return {};
    return placementRect(*_subInfo, area);
}

QRectF CNVobSubSubtitles::placementRect(const CNVobSubInfo& info, const CNVobSubPacket::Box& area) {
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
    return {ajustToMovieTimeScale(timestamp), ajustToMovieTimeScale(endMilliseconds(timestamp, displayTime))};
}

int64_t CNVobSubSubtitles::endMilliseconds(int64_t timestamp, int displayTime) {
    // In 64 bits; the conversion holds times in the 32-bit range, as the text formats do.
    int64_t end = 0;
    if (__builtin_add_overflow(timestamp, int64_t(displayTime), &end))
        end = displayTime > 0 ? std::numeric_limits<int64_t>::max() : std::numeric_limits<int64_t>::min();
    return end;
}

// One load of a language, on the loader's thread: it shares the index and owns the open data
// file and its place in the language's list.
struct CNVobSubSubtitles::Load {
    std::shared_ptr<CNVobSubInfo> info;
    int32_t idx = 0;
    QString indexPath;
    std::unique_ptr<QFile> file;
    qint64 fileSize = 0;
    // Reads the data file ahead, a window at a time.
    std::unique_ptr<CNVobSubDataReader> reader;
    std::size_t next = 0;
    // The bitmap the subpictures are drawn into and the blocks their pictures are cut from.
    std::unique_ptr<CNVobSubPictureStore> pictures;
    // Subpictures that could not be read or decoded and were left out.
    int skipped = 0;

    const CNVobSubStreamInfo* language() const {
        if (!info || idx < 0 || std::size_t(idx) >= info->streams().size()) return nullptr;
        return &info->streams()[std::size_t(idx)];
    }

    void run(LoadSink& sink);
    // The next subpicture of the language as an entry; null when none is left. Subpictures that
    // cannot be read or decoded are skipped (and counted).
    std::shared_ptr<CNSubtitle> readSubtitle(LoadSink& sink);
};

CNSubtitles::LoadJob CNVobSubSubtitles::_loadJob() {
    auto load = std::make_shared<Load>();
    load->info = _subInfo;
    load->idx = _idx;
    load->indexPath = _path;
    return [load](LoadSink& sink) { load->run(sink); };
}

void CNVobSubSubtitles::Load::run(LoadSink& sink) {
    const auto t0 = std::chrono::steady_clock::now();
    skipped = 0;
    const CNVobSubStreamInfo* stream = language();
    const QString dataName = dataFileName(info.get(), indexPath);
    auto data = std::make_unique<QFile>();
    if (!stream || info->subPath().isEmpty() ||
        !platform::FileNames::openForReading(data.get(), info->subPath(), QIODevice::Unbuffered)) {
        CN_ERROR(QStringLiteral("%1: Unable to open subtitles file \"%2\" for reading.")
                     .arg(QLatin1String(kClassName), dataName));
        sink.fail();
    } else {
        file = std::move(data);
        fileSize = file->size();
        CN_TRACE(QStringLiteral("%1: Begin parsing subtitles file \"%2\"%3.")
                     .arg(QLatin1String(kClassName), QFileInfo(indexPath).fileName(),
                          QStringLiteral(" threaded")));
        next = 0;
        pictures = std::make_unique<CNVobSubPictureStore>();
        reader = std::make_unique<CNVobSubDataReader>(file.get(), kReadWindow);
        while (std::shared_ptr<CNSubtitle> subtitle = readSubtitle(sink)) {
            sink.append(std::move(subtitle));
            if (sink.stopRequested()) break;
        }
        next = 0;
        reader.reset();
        file.reset();
        pictures.reset();
        if (skipped > 0) {
            CN_ERROR(
                QStringLiteral("%1: Left out %2 of the %3 subpictures of \"%4\": they could not be read.")
                    .arg(QLatin1String(kClassName))
                    .arg(skipped)
                    .arg(stream->subPos().size())
                    .arg(dataName));
        }
        CN_TRACE(QStringLiteral("%1: End parsing subtitles, %2 entries loaded.")
                     .arg(QLatin1String(kClassName))
                     .arg(sink.count()));
    }
    CN_TRACE(
        QStringLiteral("%1: Preload Time: %2")
            .arg(QLatin1String(kClassName))
            .arg(std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count(), 6, 'f', 5));
}

std::shared_ptr<CNSubtitle> CNVobSubSubtitles::Load::readSubtitle(LoadSink& sink) {
    const CNVobSubStreamInfo* stream = language();
    if (!stream || !reader) return nullptr;
    const std::vector<CNVobSubPos>& positions = stream->subPos();
    while (next < positions.size()) {
        const CNVobSubPos& pos = positions[next++];
        // A damaged subpicture costs only itself: the ones after it are still read. (One that
        // lies past the end of the data file is not even looked for.) Its pieces lie before
        // the language's next subpicture.
        const std::uint64_t limit = next < positions.size() && positions[next]._pos > pos._pos
                                        ? positions[next]._pos
                                        : ~std::uint64_t(0);
        std::unique_ptr<CNVobSubPacket> packet;
        if (pos._pos < std::uint64_t(fileSize))
            packet = CNVobSubPacket::packetWithReader(*reader, pos, stream->index(), limit);
        if (!packet) {
            ++skipped;
            if (sink.stopRequested()) return nullptr;
            continue;
        }
        const int32_t start = sink.ajustToMovieTimeScale(pos._timestamp);
        const int32_t end =
            sink.ajustToMovieTimeScale(endMilliseconds(pos._timestamp, packet->displayTime()));
        const CNVobSubPicture picture =
            packet->decodePicture(*info, pictures.get());  // narrows rect() to the visible part
        auto subtitle = CNSubtitle::subtitleWithImage(picture, start, end);
        // Without a stop-display command the subpicture lasts until the next one starts.
        sink.linkToPrevious(subtitle, packet->displayTime() == 0);
        subtitle->setRect(placementRect(*info, packet->rect()));
        subtitle->setForced(packet->forced());
        return subtitle;
    }
    return nullptr;
}
