#pragma once
// The bus object of the media control service and its two interfaces, private to
// platform/system/mpris.cpp: the adaptors answer the bus from the service's delegate.

#include "platform/system/mpris.h"

#include <QDBusAbstractAdaptor>
#include <QDBusObjectPath>
#include <QObject>

namespace platform {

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
    QStringList supportedUriSchemes() const { return MprisService::supportedUriSchemes(); }
    QStringList supportedMimeTypes() const { return MprisService::supportedMimeTypes(); }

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
        if (!state.hasTrack || track.path() != MprisService::trackId(state.trackSerial)) return;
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

}  // namespace platform
