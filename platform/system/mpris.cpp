#include "platform/system/mpris.h"

#include "platform/core/bundle.h"
#include "platform/core/log.h"
#include "platform/system/mpris_adaptors.h"

#include <QDBusAbstractAdaptor>
#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QDBusMessage>
#include <QDBusObjectPath>

#include <unistd.h>

namespace platform {
namespace {

const QString kPlayerInterface = QStringLiteral("org.mpris.MediaPlayer2.Player");
const QString kNoTrack = QStringLiteral("/org/mpris/MediaPlayer2/TrackList/NoTrack");

}  // namespace

MprisService::MprisService(MprisDelegate* delegate) : _delegate(delegate) {}

MprisService::~MprisService() {
    stop();
}

bool MprisService::start() {
    if (_running) return true;
    QDBusConnection bus = QDBusConnection::sessionBus();
    if (!bus.isConnected()) {
        CN_TRACE(QStringLiteral("MprisService: no session bus; the desktop's media control is off."));
        return false;
    }
    auto* object = new MprisObject(this);
    new MprisRootAdaptor(object);
    new MprisPlayerAdaptor(object);
    _object.reset(object);
    if (!bus.registerObject(QString::fromLatin1(kObjectPath), object)) {
        CN_TRACE(QStringLiteral("MprisService: cannot register the media control object."));
        _object.reset();
        return false;
    }
    // A second player on the same desktop takes a name of its own, as the protocol suggests.
    QString name = QString::fromLatin1(kServiceName);
    if (!bus.registerService(name)) {
        name += QStringLiteral(".instance%1").arg(::getpid());
        if (!bus.registerService(name)) {
            CN_TRACE(QStringLiteral("MprisService: the media control name is taken; it stays off."));
            bus.unregisterObject(QString::fromLatin1(kObjectPath));
            _object.reset();
            return false;
        }
    }
    _running = true;
    _announced = _delegate->mprisState();
    CN_TRACE(QStringLiteral("MprisService: media control on the session bus as %1.").arg(name));
    return true;
}

void MprisService::stop() {
    if (!_running) return;
    QDBusConnection bus = QDBusConnection::sessionBus();
    bus.unregisterObject(QString::fromLatin1(kObjectPath));
    const QString name = QString::fromLatin1(kServiceName);
    bus.unregisterService(name);
    bus.unregisterService(name + QStringLiteral(".instance%1").arg(::getpid()));
    _object.reset();
    _running = false;
}

QString MprisService::trackId(int serial) {
    return QStringLiteral("/org/cinelle/player/track/%1").arg(serial);
}

QStringList MprisService::supportedUriSchemes() {
    return {QStringLiteral("file"), QStringLiteral("http"), QStringLiteral("https")};
}

QStringList MprisService::supportedMimeTypes() {
    return Bundle::documentMimeTypes();
}

QVariantMap MprisService::metadata(const MprisState& state) {
    QVariantMap map;
    if (!state.hasTrack) {
        map.insert(QStringLiteral("mpris:trackid"), QVariant::fromValue(QDBusObjectPath(kNoTrack)));
        return map;
    }
    map.insert(QStringLiteral("mpris:trackid"),
               QVariant::fromValue(QDBusObjectPath(trackId(state.trackSerial))));
    map.insert(QStringLiteral("mpris:length"), QVariant::fromValue(static_cast<qlonglong>(state.lengthUs)));
    map.insert(QStringLiteral("xesam:title"), state.title);
    if (!state.url.isEmpty()) map.insert(QStringLiteral("xesam:url"), state.url);
    return map;
}

void MprisService::update() {
    if (!_running) return;
    const MprisState now = _delegate->mprisState();
    QVariantMap player;
    if (now.playbackStatus != _announced.playbackStatus)
        player.insert(QStringLiteral("PlaybackStatus"), now.playbackStatus);
    if (now.loopStatus != _announced.loopStatus) player.insert(QStringLiteral("LoopStatus"), now.loopStatus);
    if (now.shuffle != _announced.shuffle) player.insert(QStringLiteral("Shuffle"), now.shuffle);
    if (now.volume != _announced.volume) player.insert(QStringLiteral("Volume"), now.volume);
    if (now.rate != _announced.rate) player.insert(QStringLiteral("Rate"), now.rate);
    if (now.canGoNext != _announced.canGoNext) player.insert(QStringLiteral("CanGoNext"), now.canGoNext);
    if (now.canGoPrevious != _announced.canGoPrevious)
        player.insert(QStringLiteral("CanGoPrevious"), now.canGoPrevious);
    if (now.hasTrack != _announced.hasTrack) {
        for (const char* name : {"CanPlay", "CanPause", "CanSeek"})
            player.insert(QString::fromLatin1(name), now.hasTrack);
    }
    const QVariantMap meta = metadata(now);
    if (meta != metadata(_announced)) player.insert(QStringLiteral("Metadata"), meta);
    _announced = now;
    if (!player.isEmpty()) announce(kPlayerInterface, player);
}

void MprisService::seeked() {
    if (!_running) return;
    QDBusMessage signal = QDBusMessage::createSignal(QString::fromLatin1(kObjectPath), kPlayerInterface,
                                                     QStringLiteral("Seeked"));
    signal << static_cast<qlonglong>(_delegate->mprisState().positionUs);
    QDBusConnection::sessionBus().send(signal);
}

void MprisService::announce(const QString& interface, const QVariantMap& changed) {
    QDBusMessage signal = QDBusMessage::createSignal(QString::fromLatin1(kObjectPath),
                                                     QStringLiteral("org.freedesktop.DBus.Properties"),
                                                     QStringLiteral("PropertiesChanged"));
    signal << interface << changed << QStringList();
    QDBusConnection::sessionBus().send(signal);
}

}  // namespace platform
