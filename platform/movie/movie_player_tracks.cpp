#include "platform/movie/movie_player_tracks.h"

#include "platform/core/file_names.h"
#include "platform/core/log.h"
#include "platform/core/run_loop.h"
#include "platform/movie/movie_engine.h"
#include "platform/movie/movie_player.h"

#include <QFile>

#include <mpv/client.h>

#include <iterator>
#include <memory>
#include <vector>

namespace platform {
namespace {

const QString kClassName = QStringLiteral("MoviePlayerTracks");

// Reply ids of this object's requests (the player keeps the lower bits' meaning for its own).
constexpr uint64_t kTracksReply = uint64_t(1) << 61;

// The properties followed as the player reports them, in the order of
// MoviePlayerTracks::_observedValues().
struct Observed {
    uint64_t id;
    const char* name;
};
constexpr Observed kObserved[] = {{101, "hwdec-current"}, {102, "aid"}, {103, "sid"}};

// mpv's colour form: "#AARRGGBB".
QByteArray colorText(const QColor& color) {
    return QByteArray("#") + QByteArray::number(color.alpha(), 16).rightJustified(2, '0') +
           QByteArray::number(color.rgb() & 0xFFFFFFu, 16).rightJustified(6, '0');
}

QByteArray numberText(double value) {
    return QByteArray::number(value, 'f', 3);
}

// `fileName`: the string is a path, whose bytes that are not UTF-8 are kept (FileNames).
QVariant nodeValue(const mpv_node& node, bool fileName = false);

// The track list's subtitle files: the number the player gave each, by path.
QHash<QString, int> subtitleFileTracks(const QVariant& list) {
    QHash<QString, int> tracks;
    for (const QVariant& entry : list.toList()) {
        const QVariantMap track = entry.toMap();
        if (track.value(QStringLiteral("type")).toString() != u"sub") continue;
        const QString file = track.value(QStringLiteral("external-filename")).toString();
        if (!file.isEmpty()) tracks.insert(file, track.value(QStringLiteral("id")).toInt());
    }
    return tracks;
}

QVariant nodeValue(const mpv_node& node, bool fileName) {
    switch (node.format) {
        case MPV_FORMAT_STRING:
            return fileName ? FileNames::decode(node.u.string) : QFile::decodeName(node.u.string);
        case MPV_FORMAT_FLAG:
            return node.u.flag != 0;
        case MPV_FORMAT_INT64:
            return static_cast<qlonglong>(node.u.int64);
        case MPV_FORMAT_DOUBLE:
            return node.u.double_;
        case MPV_FORMAT_NODE_ARRAY: {
            QVariantList list;
            for (int i = 0; i < node.u.list->num; ++i) list << nodeValue(node.u.list->values[i]);
            return list;
        }
        case MPV_FORMAT_NODE_MAP: {
            QVariantMap map;
            for (int i = 0; i < node.u.list->num; ++i) {
                const QString key = QString::fromUtf8(node.u.list->keys[i]);
                map.insert(key, nodeValue(node.u.list->values[i], key == u"external-filename"));
            }
            return map;
        }
        default:
            return {};
    }
}

}  // namespace

MoviePlayerTracks::MoviePlayerTracks(MoviePlayer* player) : _player(player) {
    _player->setEventListener(this, [this](const mpv_event* event) { _event(event); });
    if (mpv_handle* mpv = _player->mpvHandle()) {
        for (const Observed& o : kObserved) mpv_observe_property(mpv, o.id, o.name, MPV_FORMAT_STRING);
    }
    // A seek into the middle of a subtitle of a Matroska file shows that subtitle: the player
    // reads the packets of the seconds before the point it lands on (long enough for any
    // subtitle line), index or not.
    _setProperty("demuxer-mkv-subtitle-preroll", "yes");
    _setProperty("demuxer-mkv-subtitle-preroll-secs", "10");
    connect(player, &MoviePlayer::fileLoaded, this, &MoviePlayerTracks::_fileLoaded);
    connect(player, &MoviePlayer::positionChanged, this, &MoviePlayerTracks::_firstFrame);
}

MoviePlayerTracks::~MoviePlayerTracks() {
    // A refresh still waiting would reach a player that is gone; replies still on their way
    // find no listener.
    RunLoop::cancelPreviousPerformRequests(this);
    _player->setEventListener(this, {});
    if (mpv_handle* mpv = _player->mpvHandle()) {
        for (const Observed& o : kObserved) mpv_unobserve_property(mpv, o.id);
    }
}

// Requests

void MoviePlayerTracks::_setProperty(const char* name, const QByteArray& value) {
    _send({Request::Kind::Set,
           {QByteArray(name), value},
           [name = QByteArray(name), value](int error, const QVariant&) {
               if (error >= 0) return;
               log(QStringLiteral("ERROR: %1: %2=%3 refused: %4")
                       .arg(kClassName, QString::fromUtf8(name), QString::fromUtf8(value),
                            QString::fromUtf8(mpv_error_string(error))));
           }});
}

void MoviePlayerTracks::_send(Request request) {
    _waiting.push_back(std::move(request));
    _sendNext();
}

void MoviePlayerTracks::_sendNext() {
    mpv_handle* mpv = _player->mpvHandle();
    while (!_commandInFlight && !_waiting.empty()) {
        Request request = std::move(_waiting.front());
        _waiting.pop_front();
        const uint64_t id = kTracksReply | ++_requestId;
        int error = MPV_ERROR_UNINITIALIZED;
        if (mpv) {
            switch (request.kind) {
                case Request::Kind::Set: {
                    const char* value = request.args.at(1).constData();
                    error = mpv_set_property_async(mpv, id, request.args.at(0).constData(), MPV_FORMAT_STRING,
                                                   &value);
                    break;
                }
                case Request::Kind::Command: {
                    std::vector<const char*> argv;
                    for (const QByteArray& word : request.args) argv.push_back(word.constData());
                    argv.push_back(nullptr);
                    error = mpv_command_async(mpv, id, argv.data());
                    break;
                }
                case Request::Kind::Get:
                    error = mpv_get_property_async(mpv, id, request.args.at(0).constData(), MPV_FORMAT_NODE);
                    break;
            }
        }
        if (error < 0) {
            // Refused before it was sent: answered at once.
            if (request.done) request.done(error, {});
            continue;
        }
        if (request.kind == Request::Kind::Command) _commandInFlight = id;
        _sent.insert(id, std::move(request));
    }
}

void MoviePlayerTracks::_event(const mpv_event* event) {
    if (event->event_id == MPV_EVENT_PROPERTY_CHANGE) {
        const auto* prop = static_cast<const mpv_event_property*>(event->data);
        QByteArray* values[] = {&_hwdecCurrent, &_aid, &_sid};
        static_assert(std::size(values) == std::size(kObserved));
        for (size_t i = 0; i < std::size(kObserved); ++i) {
            if (event->reply_userdata != kObserved[i].id) continue;
            *values[i] = prop->format == MPV_FORMAT_STRING && prop->data
                             ? QByteArray(*static_cast<const char* const*>(prop->data))
                             : QByteArray();
        }
        return;
    }
    const bool reply = event->event_id == MPV_EVENT_SET_PROPERTY_REPLY ||
                       event->event_id == MPV_EVENT_COMMAND_REPLY ||
                       event->event_id == MPV_EVENT_GET_PROPERTY_REPLY;
    if (!reply || !(event->reply_userdata & kTracksReply)) return;
    const auto found = _sent.find(event->reply_userdata);
    if (found == _sent.end()) return;
    Request answered = std::move(*found);
    _sent.erase(found);
    if (_commandInFlight == event->reply_userdata) _commandInFlight = 0;
    QVariant value;
    if (event->event_id == MPV_EVENT_GET_PROPERTY_REPLY && event->error >= 0) {
        const auto* prop = static_cast<const mpv_event_property*>(event->data);
        if (prop && prop->format == MPV_FORMAT_NODE)
            value = nodeValue(*static_cast<const mpv_node*>(prop->data));
    }
    if (answered.done) answered.done(event->error, value);
    _sendNext();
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
    return _sid.toInt();  // "no" reads as 0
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
            if (added != _addedFiles.constEnd()) {
                // Read in another character set: the file is read again.
                _send({Request::Kind::Command, {"sub-remove", QByteArray::number(added->first)}, {}});
                _addedFiles.remove(_wanted.path);
            }
            _addSubtitleFile();
            break;
        }
    }
}

void MoviePlayerTracks::_addSubtitleFile() {
    // A named character set is used as it is ("+"), even where the text looks like UTF-8.
    _setProperty("sub-codepage",
                 _wanted.codepage == u"auto" ? QByteArray("auto") : "+" + _wanted.codepage.toUtf8());
    const QString path = _wanted.path;
    const QString codepage = _wanted.codepage;
    const int generation = _fileGeneration;
    // Whether the answer still belongs to the file loaded and to the choice made.
    auto current = [this, path, codepage, generation] {
        return generation == _fileGeneration && _wanted.movie == _player->movie() &&
               _wanted.subtitles == SubtitleKind::File && _wanted.path == path &&
               _wanted.codepage == codepage;
    };
    auto failed = [this, path, current](int error) {
        log(QStringLiteral("ERROR: %1: cannot read subtitle file \"%2\": %3")
                .arg(kClassName, path, QString::fromUtf8(mpv_error_string(error))));
        if (current()) _setProperty("file-local-options/sid", "no");
    };
    // Added without being chosen ("auto"), then chosen below: a choice made meanwhile stays.
    _send({Request::Kind::Command,
           {"sub-add", FileNames::encode(path), "auto"},
           [this, path, codepage, generation, current, failed](int error, const QVariant&) {
               if (error < 0) return failed(error);
               _send(
                   {Request::Kind::Get,
                    {"track-list"},
                    [this, path, codepage, generation, current, failed](int listError, const QVariant& list) {
                        const int id = listError < 0 ? 0 : subtitleFileTracks(list).value(path);
                        if (id <= 0) return failed(listError < 0 ? listError : MPV_ERROR_GENERIC);
                        if (generation != _fileGeneration) return;
                        _addedFiles.insert(path, {id, codepage});
                        // The file's track is dropped with the file, so it must not stay the
                        // next file's choice.
                        if (current()) _setProperty("file-local-options/sid", QByteArray::number(id));
                    }});
           }});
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
    // The same look again (the view's size changed by a step that leaves it) sends nothing.
    if (_styleSent && style == _style) return;
    _style = style;
    _styleSent = true;
    // mpv draws a box behind the text when its background colour has any opacity; the box
    // reaches the border size beyond the letters, whose outline takes the box's colour, and no
    // shadow is drawn then.
    const bool box = style.boxColor.alpha() > 0;
    if (!style.fontFamily.isEmpty()) _setProperty("sub-font", style.fontFamily.toUtf8());
    _setProperty("sub-font-size", numberText(style.fontSize));
    _setProperty("sub-color", colorText(style.color));
    _setProperty("sub-back-color", colorText(box ? style.boxColor : QColor(0, 0, 0, 0)));
    _setProperty("sub-border-size", numberText(box ? style.boxPadding : style.outlineSize));
    _setProperty("sub-border-color", colorText(box ? style.boxColor : style.outlineColor));
    _setProperty("sub-shadow-offset", numberText(box ? 0 : style.shadowOffset));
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
    if (gTracingEnabled)
        _traceProperties(QStringLiteral("audio track: %1 (%2)"), {"aid", "current-tracks/audio/codec"});
}

int MoviePlayerTracks::selectedAudioTrack() const {
    // The track chosen for this movie; the player lets go of a track it cannot play (without a
    // sound device), which must not lose the choice.
    if (_wanted.movie == _player->movie() && _wanted.audio > 0) return _wanted.audio;
    if (!_player->isLoaded()) return 0;
    return _aid.toInt();
}

void MoviePlayerTracks::setPreferredAudioLanguages(const QStringList& codes) {
    _preferredLanguages = codes;
    _setProperty("alang", codes.join(u',').toUtf8());
}

// Decoding

void MoviePlayerTracks::setHardwareDecoding(bool on) {
    _hardwareDecoding = on;
    _setProperty("hwdec", on ? "auto-safe" : "no");
}

QString MoviePlayerTracks::hardwareDecoder() const {
    return _hwdecCurrent.isEmpty() || _hwdecCurrent == "no" ? QString() : QString::fromUtf8(_hwdecCurrent);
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

void MoviePlayerTracks::_traceProperties(const QString& format, const QByteArrayList& names) {
    auto values = std::make_shared<QStringList>();
    for (const QByteArray& name : names) {
        _send(
            {Request::Kind::Get, {name}, [values, format, count = names.size()](int, const QVariant& value) {
                 *values << value.toString();
                 if (values->size() < count) return;
                 QString line = format;
                 for (const QString& v : *values) line = line.arg(v);
                 log(kClassName + QStringLiteral(": ") + line);
             }});
    }
}

void MoviePlayerTracks::_fileLoaded() {
    ++_fileGeneration;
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
    if (!gTracingEnabled) return;
    auto codec = std::make_shared<QString>();
    _send({Request::Kind::Get, {"current-tracks/video/codec"}, [codec](int, const QVariant& value) {
               *codec = value.toString();
           }});
    _send({Request::Kind::Get, {"hwdec-current"}, [codec](int, const QVariant& value) {
               const QString decoder = value.toString();
               log(QStringLiteral("%1: video decoder: %2, %3")
                       .arg(kClassName, *codec,
                            decoder.isEmpty() || decoder == u"no" ? QStringLiteral("software")
                                                                  : QStringLiteral("hardware, ") + decoder));
           }});
}

}  // namespace platform
