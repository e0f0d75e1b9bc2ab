#include "platform/movie/movie_screenshots.h"

#include "platform/core/localization.h"
#include "platform/core/log.h"
#include "platform/movie/movie_player.h"

#include <QBuffer>
#include <QDir>
#include <QFileInfo>
#include <QSaveFile>

#include <mpv/client.h>

#include <cstring>

namespace platform {
namespace {

const QString kClassName = QStringLiteral("MovieScreenshots");

// Reply ids of this object's requests (the player's other listeners keep bit 61 and below).
constexpr uint64_t kScreenshotReply = uint64_t(1) << 60;

const mpv_node* member(const mpv_node& node, const char* key) {
    if (node.format != MPV_FORMAT_NODE_MAP) return nullptr;
    for (int i = 0; i < node.u.list->num; ++i) {
        if (std::strcmp(node.u.list->keys[i], key) == 0) return &node.u.list->values[i];
    }
    return nullptr;
}

long long integer(const mpv_node& node, const char* key) {
    const mpv_node* value = member(node, key);
    return value && value->format == MPV_FORMAT_INT64 ? value->u.int64 : 0;
}

// The picture of a "screenshot-raw" answer: width, height, stride and bytes in mpv's "bgr0"
// (blue, green, red and a byte left over, the order of a little-endian 0x00RRGGBB word).
QImage pictureOf(const mpv_node& result) {
    const long long width = integer(result, "w");
    const long long height = integer(result, "h");
    const long long stride = integer(result, "stride");
    const mpv_node* format = member(result, "format");
    const mpv_node* data = member(result, "data");
    if (width <= 0 || height <= 0 || stride < width * 4 || !format || format->format != MPV_FORMAT_STRING ||
        std::strcmp(format->u.string, "bgr0") != 0 || !data || data->format != MPV_FORMAT_BYTE_ARRAY ||
        static_cast<long long>(data->u.ba->size) < stride * height)
        return {};
    const QImage shared(static_cast<const uchar*>(data->u.ba->data), static_cast<int>(width),
                        static_cast<int>(height), static_cast<qsizetype>(stride), QImage::Format_RGB32);
    return shared.convertToFormat(QImage::Format_RGB888);  // a copy, and no alpha byte to fill
}

}  // namespace

MovieScreenshots::MovieScreenshots(MoviePlayer* player) : _player(player) {
    _writer.setMaxThreadCount(1);
    _player->setEventListener(this, [this](const mpv_event* event) { _event(event); });
}

MovieScreenshots::~MovieScreenshots() {
    _player->setEventListener(this, {});
    _pending.clear();
    _writer.waitForDone();
}

void MovieScreenshots::save(bool withSubtitles, const QString& folder, const QString& name, Compose compose,
                            Done done) {
    mpv_handle* mpv = _player->mpvHandle();
    const uint64_t id = kScreenshotReply | ++_requestId;
    const char* args[] = {"screenshot-raw", withSubtitles ? "subtitles" : "video", nullptr};
    const int error = mpv ? mpv_command_async(mpv, id, args) : MPV_ERROR_UNINITIALIZED;
    if (error < 0) {
        log(QStringLiteral("ERROR: %1: no picture to save: %2")
                .arg(kClassName, QString::fromUtf8(mpv_error_string(error))));
        done({}, CNLocalizedString(QT_TRANSLATE_NOOP("Localizable", "no picture")));
        return;
    }
    _pending.insert(id, Pending{folder, name, std::move(compose), std::move(done)});
}

void MovieScreenshots::_event(const mpv_event* event) {
    if (event->event_id != MPV_EVENT_COMMAND_REPLY || !(event->reply_userdata & kScreenshotReply)) return;
    const auto found = _pending.find(event->reply_userdata);
    if (found == _pending.end()) return;
    Pending pending = std::move(*found);
    _pending.erase(found);
    QImage image;
    if (event->error >= 0 && event->data)
        image = pictureOf(static_cast<const mpv_event_command*>(event->data)->result);
    if (image.isNull()) {
        log(QStringLiteral("ERROR: %1: the player gave no picture to save: %2")
                .arg(kClassName, QString::fromUtf8(mpv_error_string(event->error))));
        pending.done({}, CNLocalizedString(QT_TRANSLATE_NOOP("Localizable", "no picture")));
        return;
    }
    _write(image, std::move(pending));
}

void MovieScreenshots::_write(const QImage& image, Pending pending) {
    _writer.start([this, picture = image, pending = std::move(pending)]() mutable {
        if (pending.compose) pending.compose(picture);
        QString error;
        const QString path = writePNG(picture, pending.folder, pending.name, &error);
        QMetaObject::invokeMethod(
            this, [path, error, done = std::move(pending.done)] { done(path, error); }, Qt::QueuedConnection);
    });
}

QString MovieScreenshots::writePNG(const QImage& image, const QString& folder, const QString& name,
                                   QString* error) {
    if (folder.isEmpty() || !QDir().mkpath(folder) || !QFileInfo(folder).isDir()) {
        *error = CNStringWithFormat(
            CNLocalizedString(QT_TRANSLATE_NOOP("Localizable", "cannot make the folder %@")),
            {QDir::toNativeSeparators(folder)});
        log(QStringLiteral("ERROR: %1: cannot make the folder \"%2\"").arg(kClassName, folder));
        return {};
    }
    const QDir dir(folder);
    QString path = dir.filePath(name + QStringLiteral(".png"));
    for (int n = 2; QFileInfo::exists(path); ++n)
        path = dir.filePath(QStringLiteral("%1 %2.png").arg(name).arg(n));
    // Encoded first, then written beside its name and renamed once whole: a failure (a full
    // disk) leaves nothing, and never stops the encoder half-way (which leaks what it holds).
    // The flush comes before the commit, which does not see a failure to write what was left
    // in the file's buffer (all of a small picture) and would rename a file cut short.
    QByteArray png;
    QBuffer buffer(&png);
    if (!buffer.open(QIODevice::WriteOnly) || !image.save(&buffer, "PNG")) {
        *error = CNLocalizedString(QT_TRANSLATE_NOOP("Localizable", "no picture"));
        log(QStringLiteral("ERROR: %1: cannot encode the picture for \"%2\"").arg(kClassName, path));
        return {};
    }
    QSaveFile file(path);
    const bool written =
        file.open(QIODevice::WriteOnly) && file.write(png) == png.size() && file.flush() && file.commit();
    if (!written) {
        // Read before the cancel, which puts its own reason in their place.
        const bool full = file.error() == QFileDevice::ResourceError;
        const QString reason = file.errorString();
        file.cancelWriting();
        *error =
            full ? CNLocalizedString(QT_TRANSLATE_NOOP("Localizable", "the disk is full"))
                 : CNStringWithFormat(CNLocalizedString(QT_TRANSLATE_NOOP("Localizable", "cannot write %@")),
                                      {QFileInfo(path).fileName()});
        log(QStringLiteral("ERROR: %1: cannot write \"%2\": %3").arg(kClassName, path, reason));
        return {};
    }
    CN_TRACE(QStringLiteral("%1: saved \"%2\" (%3x%4)")
                 .arg(kClassName, path)
                 .arg(image.width())
                 .arg(image.height()));
    return path;
}

}  // namespace platform
