#include "platform/movie/movie_player_tracks.h"

#include "platform/core/log.h"
#include "platform/movie/movie_engine.h"
#include "platform/movie/movie_player.h"
#include "platform/core/run_loop.h"

#include <QFile>

#include <mpv/client.h>

namespace platform {
namespace {

const QString kClassName = QStringLiteral("MoviePlayerTracks");

// mpv's colour form: "#AARRGGBB".
QByteArray colorText(const QColor& color) {
    return QByteArray("#") + QByteArray::number(color.alpha(), 16).rightJustified(2, '0') +
           QByteArray::number(color.rgb() & 0xFFFFFFu, 16).rightJustified(6, '0');
}

QByteArray numberText(double value) {
    return QByteArray::number(value, 'f', 3);
}

}  // namespace

MoviePlayerTracks::MoviePlayerTracks(MoviePlayer* player) : _player(player) {
    // A seek into the middle of a subtitle of a Matroska file shows that subtitle: the player
    // reads the packets of the seconds before the point it lands on (long enough for any
    // subtitle line), index or not.
    _setProperty("demuxer-mkv-subtitle-preroll", "yes");
    _setProperty("demuxer-mkv-subtitle-preroll-secs", "10");
    connect(player, &MoviePlayer::fileLoaded, this, &MoviePlayerTracks::_fileLoaded);
    connect(player, &MoviePlayer::positionChanged, this, &MoviePlayerTracks::_firstFrame);
}

MoviePlayerTracks::~MoviePlayerTracks() {
    // A refresh still waiting would reach a player that is gone.
    RunLoop::cancelPreviousPerformRequests(this);
}

bool MoviePlayerTracks::_setProperty(const char* name, const QByteArray& value) {
    mpv_handle* mpv = _player->mpvHandle();
    if (!mpv) return false;
    const int err = mpv_set_property_string(mpv, name, value.constData());
    if (err < 0) {
        log(QStringLiteral("ERROR: %1: %2=%3 refused: %4")
                .arg(kClassName, QLatin1String(name), QString::fromUtf8(value),
                     QString::fromUtf8(mpv_error_string(err))));
        return false;
    }
    return true;
}

QByteArray MoviePlayerTracks::_property(const char* name) const {
    mpv_handle* mpv = _player->mpvHandle();
    if (!mpv) return {};
    char* value = mpv_get_property_string(mpv, name);
    if (!value) return {};
    QByteArray text(value);
    mpv_free(value);
    return text;
}

MoviePlayerTracks::Choice& MoviePlayerTracks::_choice() {
    if (_wanted.movie != _player->movie()) {
        _wanted = Choice();
        _wanted.movie = _player->movie();
    }
    return _wanted;
}

// Subtitles

void MoviePlayerTracks::showSubtitleTrack(int id) {
    Choice& choice = _choice();
    if (choice.subtitles == SubtitleKind::Track && choice.track == id) return;
    choice.subtitles = SubtitleKind::Track;
    choice.track = id;
    _applySubtitles();
    _refresh();
}

void MoviePlayerTracks::_refresh() {
    // A track chosen while the movie plays or is paused has missed the entries read before
    // the present time: the player goes to where it is, which reads them again. The player
    // first starts reading the new track by itself, and a seek that meets that lands on a later
    // keyframe: the seek waits a moment.
    if (!_player->isLoaded()) return;
    RunLoop::performAfterDelay(this, kRefreshDelay, [this, movie = _player->movie()] {
        if (_player->isLoaded() && _player->movie() == movie && movie) movie->setTime(movie->time());
    });
}

void MoviePlayerTracks::showSubtitleFile(const QString& path, const QString& codepage) {
    Choice& choice = _choice();
    const QString wanted = codepage.isEmpty() ? QStringLiteral("auto") : codepage;
    if (choice.subtitles == SubtitleKind::File && choice.path == path && choice.codepage == wanted) return;
    choice.subtitles = SubtitleKind::File;
    choice.path = path;
    choice.codepage = wanted;
    _applySubtitles();
    _refresh();
}

void MoviePlayerTracks::hideSubtitles() {
    _choice().subtitles = SubtitleKind::None;
    _applySubtitles();
}

int MoviePlayerTracks::shownSubtitleTrack() const {
    if (!_player->isLoaded()) return 0;
    return _property("sid").toInt();  // "no" reads as 0
}

int MoviePlayerTracks::_fileTrack(const QString& path) const {
    const int count = _property("track-list/count").toInt();
    for (int i = 0; i < count; ++i) {
        const QByteArray prefix = "track-list/" + QByteArray::number(i) + "/";
        if (_property(prefix + "type") != "sub") continue;
        if (QFile::decodeName(_property(prefix + "external-filename")) == path)
            return _property(prefix + "id").toInt();
    }
    return 0;
}

void MoviePlayerTracks::_applySubtitles() {
    // Choices reach the player per file (its file-local options), so that the next movie starts
    // from the player's defaults; before the file has loaded they wait for it.
    if (!_player->isLoaded() || _wanted.movie != _player->movie()) return;
    CN_TRACE(QStringLiteral("%1: subtitles drawn: %2")
                 .arg(kClassName, _wanted.subtitles == SubtitleKind::None    ? QStringLiteral("none")
                                  : _wanted.subtitles == SubtitleKind::Track ? QString::number(_wanted.track)
                                                                             : _wanted.path));
    switch (_wanted.subtitles) {
        case SubtitleKind::None:
            _setProperty("file-local-options/sid", "no");
            break;
        case SubtitleKind::Track:
            _setProperty("file-local-options/sid", QByteArray::number(_wanted.track));
            break;
        case SubtitleKind::File: {
            const auto added = _addedFiles.constFind(_wanted.path);
            if (added != _addedFiles.constEnd() && added->second == _wanted.codepage) {
                _setProperty("file-local-options/sid", QByteArray::number(added->first));
                break;
            }
            mpv_handle* mpv = _player->mpvHandle();
            if (added != _addedFiles.constEnd()) {
                // Read in another character set: the file is read again.
                const QByteArray id = QByteArray::number(added->first);
                const char* remove[] = {"sub-remove", id.constData(), nullptr};
                mpv_command(mpv, remove);
                _addedFiles.remove(_wanted.path);
            }
            // A named character set is used as it is ("+"), even where the text looks like UTF-8.
            _setProperty("sub-codepage",
                         _wanted.codepage == u"auto" ? QByteArray("auto") : "+" + _wanted.codepage.toUtf8());
            const QByteArray location = QFile::encodeName(_wanted.path);
            const char* add[] = {"sub-add", location.constData(), "select", nullptr};
            const int err = mpv_command(mpv, add);
            const int id = err < 0 ? 0 : _fileTrack(_wanted.path);
            if (id <= 0) {
                log(QStringLiteral("ERROR: %1: cannot read subtitle file \"%2\": %3")
                        .arg(kClassName, _wanted.path,
                             QString::fromUtf8(mpv_error_string(err < 0 ? err : MPV_ERROR_GENERIC))));
                _setProperty("file-local-options/sid", "no");
                break;
            }
            _addedFiles.insert(_wanted.path, {id, _wanted.codepage});
            // The file's track is dropped with the file, so it must not stay the next file's choice.
            _setProperty("file-local-options/sid", QByteArray::number(id));
            break;
        }
    }
}

void MoviePlayerTracks::setSubtitleDelay(double seconds) {
    _choice().delay = seconds;
    _applyDelay();
}

double MoviePlayerTracks::subtitleDelay() const {
    return _wanted.movie == _player->movie() ? _wanted.delay : 0.0;
}

void MoviePlayerTracks::_applyDelay() {
    if (!_player->isLoaded() || _wanted.movie != _player->movie()) return;
    _setProperty("file-local-options/sub-delay", numberText(_wanted.delay));
}

void MoviePlayerTracks::setSubtitleStyle(const PlayerSubtitleStyle& style) {
    _style = style;
    if (!style.fontFamily.isEmpty()) _setProperty("sub-font", style.fontFamily.toUtf8());
    _setProperty("sub-font-size", numberText(style.fontSize));
    _setProperty("sub-color", colorText(style.color));
    _setProperty("sub-border-size", numberText(style.outlineSize));
    _setProperty("sub-border-color", colorText(style.outlineColor));
    _setProperty("sub-shadow-offset", numberText(style.shadowOffset));
    _setProperty("sub-shadow-color", colorText(style.shadowColor));
}

// Audio

void MoviePlayerTracks::selectAudioTrack(int id) {
    _choice().audio = id;
    _applyAudio();
}

void MoviePlayerTracks::_applyAudio() {
    if (!_player->isLoaded() || _wanted.movie != _player->movie()) return;
    _setProperty("file-local-options/aid", _wanted.audio > 0 ? QByteArray::number(_wanted.audio) : "auto");
    CN_TRACE(QStringLiteral("%1: audio track: %2 (%3)")
                 .arg(kClassName, QString::fromUtf8(_property("aid")),
                      QString::fromUtf8(_property("current-tracks/audio/codec"))));
}

int MoviePlayerTracks::selectedAudioTrack() const {
    // The track chosen for this movie; the player lets go of a track it cannot play (without a
    // sound device), which must not lose the choice.
    if (_wanted.movie == _player->movie() && _wanted.audio > 0) return _wanted.audio;
    if (!_player->isLoaded()) return 0;
    return _property("aid").toInt();
}

void MoviePlayerTracks::setPreferredAudioLanguages(const QStringList& codes) {
    _setProperty("alang", codes.join(u',').toUtf8());
}

QStringList MoviePlayerTracks::preferredAudioLanguages() const {
    const QString codes = QString::fromUtf8(_property("alang"));
    return codes.isEmpty() ? QStringList() : codes.split(u',');
}

// Decoding

void MoviePlayerTracks::setHardwareDecoding(bool on) {
    _hardwareDecoding = on;
    _setProperty("hwdec", on ? "auto-safe" : "no");
}

QString MoviePlayerTracks::hardwareDecoder() const {
    const QByteArray current = _property("hwdec-current");
    return current.isEmpty() || current == "no" ? QString() : QString::fromUtf8(current);
}

bool MoviePlayerTracks::isHardwareDecoderProbeMessage(const QString& prefix, const QString& text) {
    // libavutil's device set-up ("AVHWDeviceContext: Cannot load libcuda.so.1") and the
    // decoders' own probes.
    if (prefix == u"ffmpeg") return text.startsWith(u"AVHWDeviceContext:");
    static const char* const kProbes[] = {"vaapi", "vdpau", "cuda", "nvdec", "drm", "vulkan"};
    for (const char* probe : kProbes) {
        if (prefix == QLatin1String(probe) || prefix.endsWith(u'/' + QLatin1String(probe))) return true;
    }
    return false;
}

void MoviePlayerTracks::_fileLoaded() {
    _addedFiles.clear();
    _choice();
    if (_wanted.subtitles != SubtitleKind::None) _applySubtitles();
    if (_wanted.audio > 0) _applyAudio();
    if (_wanted.delay != 0) _applyDelay();
    _decoderReported = false;
}

void MoviePlayerTracks::_firstFrame() {
    if (_decoderReported || !_player->isLoaded()) return;
    _decoderReported = true;
    const QString decoder = hardwareDecoder();
    CN_TRACE(
        QStringLiteral("%1: video decoder: %2, %3")
            .arg(kClassName, QString::fromUtf8(_property("current-tracks/video/codec")),
                 decoder.isEmpty() ? QStringLiteral("software") : QStringLiteral("hardware, ") + decoder));
}

}  // namespace platform
