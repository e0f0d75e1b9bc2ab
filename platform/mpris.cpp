#include "platform/mpris.h"

#include "platform/log.h"

#include <QDBusAbstractAdaptor>
#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QDBusMessage>
#include <QDBusObjectPath>

#include <unistd.h>

namespace platform {
namespace {

const QString kRootInterface = QStringLiteral("org.mpris.MediaPlayer2");
const QString kPlayerInterface = QStringLiteral("org.mpris.MediaPlayer2.Player");
const QString kNoTrack = QStringLiteral("/org/mpris/MediaPlayer2/TrackList/NoTrack");

// The bus object: the adaptors find the service through their parent.
class MprisObject : public QObject {
    Q_OBJECT
  public:
    explicit MprisObject(MprisService* service) : service(service) {}
    MprisService* service;
    MprisDelegate* delegate() const { return service->delegate(); }
    MprisState state() const { return delegate()->mprisState(); }
};

class MprisRootAdaptor : public QDBusAbstractAdaptor {
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.mpris.MediaPlayer2")
    Q_PROPERTY(bool CanQuit READ canQuit)
    Q_PROPERTY(bool CanRaise READ canRaise)
    Q_PROPERTY(bool HasTrackList READ hasTrackList)
    Q_PROPERTY(QString Identity READ identity)
    Q_PROPERTY(QString DesktopEntry READ desktopEntry)
    Q_PROPERTY(QStringList SupportedUriSchemes READ supportedUriSchemes)
    Q_PROPERTY(QStringList SupportedMimeTypes READ supportedMimeTypes)
  public:
    explicit MprisRootAdaptor(MprisObject* parent) : QDBusAbstractAdaptor(parent), _object(parent) {}
    bool canQuit() const { return true; }
    bool canRaise() const { return false; }
    bool hasTrackList() const { return false; }
    QString identity() const { return QStringLiteral("Cinelle"); }
    QString desktopEntry() const { return QStringLiteral("org.cinelle.player"); }
    QStringList supportedUriSchemes() const {
        return {QStringLiteral("file"), QStringLiteral("http"), QStringLiteral("https")};
    }
    QStringList supportedMimeTypes() const { return {}; }

  public slots:
    void Raise() {}
    void Quit() { _object->delegate()->mprisQuit(); }

  private:
    MprisObject* _object;
};

class MprisPlayerAdaptor : public QDBusAbstractAdaptor {
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.mpris.MediaPlayer2.Player")
    Q_PROPERTY(QString PlaybackStatus READ playbackStatus)
    Q_PROPERTY(QString LoopStatus READ loopStatus WRITE setLoopStatus)
    Q_PROPERTY(double Rate READ rate WRITE setRate)
    Q_PROPERTY(bool Shuffle READ shuffle WRITE setShuffle)
    Q_PROPERTY(QVariantMap Metadata READ metadata)
    Q_PROPERTY(double Volume READ volume WRITE setVolume)
    Q_PROPERTY(qlonglong Position READ position)
    Q_PROPERTY(double MinimumRate READ minimumRate)
    Q_PROPERTY(double MaximumRate READ maximumRate)
    Q_PROPERTY(bool CanGoNext READ canGoNext)
    Q_PROPERTY(bool CanGoPrevious READ canGoPrevious)
    Q_PROPERTY(bool CanPlay READ canPlay)
    Q_PROPERTY(bool CanPause READ canPlay)
    Q_PROPERTY(bool CanSeek READ canPlay)
    Q_PROPERTY(bool CanControl READ canControl)
  public:
    explicit MprisPlayerAdaptor(MprisObject* parent) : QDBusAbstractAdaptor(parent), _object(parent) {}
    QString playbackStatus() const { return _object->state().playbackStatus; }
    QString loopStatus() const { return _object->state().loopStatus; }
    void setLoopStatus(const QString& status) {
        if (status == QStringLiteral("None") || status == QStringLiteral("Track") ||
            status == QStringLiteral("Playlist"))
            _object->delegate()->mprisSetLoopStatus(status);
    }
    double rate() const { return _object->state().rate; }
    void setRate(double) {}  // the player's own keys change the rate
    bool shuffle() const { return _object->state().shuffle; }
    void setShuffle(bool shuffle) { _object->delegate()->mprisSetShuffle(shuffle); }
    QVariantMap metadata() const { return MprisService::metadata(_object->state()); }
    double volume() const { return _object->state().volume; }
    void setVolume(double volume) { _object->delegate()->mprisSetVolume(volume < 0 ? 0 : volume); }
    qlonglong position() const { return _object->state().positionUs; }
    double minimumRate() const { return -128.0; }
    double maximumRate() const { return 128.0; }
    bool canGoNext() const { return _object->state().canGoNext; }
    bool canGoPrevious() const { return _object->state().canGoPrevious; }
    bool canPlay() const { return _object->state().hasTrack; }
    bool canControl() const { return true; }

  public slots:
    void Next() { _object->delegate()->mprisNext(); }
    void Previous() { _object->delegate()->mprisPrevious(); }
    void Pause() { _object->delegate()->mprisPause(); }
    void PlayPause() { _object->delegate()->mprisPlayPause(); }
    void Stop() { _object->delegate()->mprisStop(); }
    void Play() { _object->delegate()->mprisPlay(); }
    void Seek(qlonglong offset) {
        _object->delegate()->mprisSeek(offset);
        _object->service->seeked();
    }
    void SetPosition(const QDBusObjectPath& track, qlonglong position) {
        // A position for another track than the current one is ignored, as the protocol asks.
        const MprisState state = _object->state();
        if (!state.hasTrack || track.path() != MprisService::trackId(state.trackIndex)) return;
        if (position < 0 || position > state.lengthUs) return;
        _object->delegate()->mprisSetPosition(position);
        _object->service->seeked();
    }
    void OpenUri(const QString& uri) { _object->delegate()->mprisOpenUri(uri); }

  signals:
    void Seeked(qlonglong position);

  private:
    MprisObject* _object;
};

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
    // Both adaptors are children of the object: the default registration exports them with it, and
    // deleting the object deletes them.
    new MprisRootAdaptor(object);
    new MprisPlayerAdaptor(object);
    _object.reset(object);
    // The object goes on the bus before the name is claimed, so a client that sees the name appear
    // already finds something there to answer it.
    if (!bus.registerObject(QString::fromLatin1(kObjectPath), object)) {
        CN_TRACE(QStringLiteral("MprisService: cannot register the media control object."));
        _object.reset();
        return false;
    }
    // A second player on the same desktop takes a name of its own, as the protocol suggests.
    QString name = QString::fromLatin1(kServiceName);
    if (!bus.registerService(name)) {
        // With process id 4242 this gives org.mpris.MediaPlayer2.cinelle.instance4242.
        name += QStringLiteral(".instance%1").arg(::getpid());
        if (!bus.registerService(name)) {
            CN_TRACE(QStringLiteral("MprisService: the media control name is taken; it stays off."));
            bus.unregisterObject(QString::fromLatin1(kObjectPath));
            _object.reset();
            return false;
        }
    }
    _running = true;
    // The baseline for update(). Without it the first update would compare against a default
    // MprisState instead of what clients can already read.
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
    // start() keeps no record of which name it got, so both are given up; releasing one that isn't
    // held changes nothing.
    bus.unregisterService(name + QStringLiteral(".instance%1").arg(::getpid()));
    _object.reset();
    _running = false;
}

QString MprisService::trackId(int index) {
    return QStringLiteral("/org/cinelle/player/track/%1").arg(index);
}

QVariantMap MprisService::metadata(const MprisState& state) {
    QVariantMap map;
    if (!state.hasTrack) {
        // The protocol's path for "no track" stands alone in the map, so no title or length of an
        // earlier movie lingers with clients.
        map.insert(QStringLiteral("mpris:trackid"), QVariant::fromValue(QDBusObjectPath(kNoTrack)));
        return map;
    }
    map.insert(QStringLiteral("mpris:trackid"),
               QVariant::fromValue(QDBusObjectPath(trackId(state.trackIndex))));
    // qlonglong is the type Qt sends as a 64-bit D-Bus integer.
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
    // These three share one source, the adaptor's canPlay(), so they change together: when the
    // first movie opens, all three are announced as true.
    if (now.hasTrack != _announced.hasTrack) {
        for (const char* name : {"CanPlay", "CanPause", "CanSeek"})
            player.insert(QString::fromLatin1(name), now.hasTrack);
    }
    const QVariantMap meta = metadata(now);
    // Metadata is resent whole when any part differs: a length going from 0 to 5400000000
    // microseconds (90 minutes) repeats the title too. Position isn't in the map, so playback
    // alone doesn't trigger it.
    if (meta != metadata(_announced)) player.insert(QStringLiteral("Metadata"), meta);
    _announced = now;
    if (!player.isEmpty()) announce(kPlayerInterface, player);
}

void MprisService::seeked() {
    if (!_running) return;
    QDBusMessage signal = QDBusMessage::createSignal(QString::fromLatin1(kObjectPath), kPlayerInterface,
                                                     QStringLiteral("Seeked"));
    // The position is read back from the delegate, so call this after the move was passed to it.
    signal << static_cast<qlonglong>(_delegate->mprisState().positionUs);
    QDBusConnection::sessionBus().send(signal);
}

void MprisService::announce(const QString& interface, const QVariantMap& changed) {
    QDBusMessage signal = QDBusMessage::createSignal(QString::fromLatin1(kObjectPath),
                                                     QStringLiteral("org.freedesktop.DBus.Properties"),
                                                     QStringLiteral("PropertiesChanged"));
    // The last argument lists properties changed without a value; it is empty because each change
    // here carries its value.
    signal << interface << changed << QStringList();
    QDBusConnection::sessionBus().send(signal);
}

}  // namespace platform

#include "mpris.moc"
