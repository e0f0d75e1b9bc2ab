#pragma once
// The desktop's media control: the player as an MPRIS2 service on the session bus
// ("org.mpris.MediaPlayer2.cinelle", object /org/mpris/MediaPlayer2), so that media keys,
// desktop widgets and tools such as playerctl reach it. The service only translates: every
// command goes to its delegate, and every property is read from the delegate's state. The
// owner calls `update` when the state may have changed; the properties that did change are
// announced with one PropertiesChanged signal per interface.
//
// Without a session bus (or with the name taken by another program) the service stays off and
// says so once in a trace line. Main thread only; bus calls are answered on the main event loop.

#include <QObject>
#include <QString>
#include <QStringList>
#include <QVariantMap>

#include <cstdint>
#include <memory>

namespace platform {

// What the service shows, in the protocol's terms.
struct MprisState {
    QString playbackStatus = QStringLiteral("Stopped");  // "Playing", "Paused" or "Stopped"
    QString loopStatus = QStringLiteral("None");         // "None", "Track" or "Playlist"
    bool shuffle = false;
    double volume = 1.0;
    double rate = 1.0;
    int64_t positionUs = 0;
    bool canGoNext = false;
    bool canGoPrevious = false;
    // The current movie; none when `hasTrack` is false. `trackSerial` names it for the desktop
    // (its track identifier): each movie made current gets a new one, so that a command for a
    // movie that is no longer current is told from one for the current movie at the same place.
    bool hasTrack = false;
    int trackIndex = 0;
    int trackSerial = 0;
    QString title;
    int64_t lengthUs = 0;
    QString url;
};

// Receives the service's commands and gives its state. Implemented above this layer.
class MprisDelegate {
  public:
    virtual ~MprisDelegate() = default;
    virtual MprisState mprisState() const = 0;
    virtual void mprisPlayPause() = 0;
    virtual void mprisPlay() = 0;
    virtual void mprisPause() = 0;
    virtual void mprisStop() = 0;
    virtual void mprisNext() = 0;
    virtual void mprisPrevious() = 0;
    // Moves by `offsetUs` microseconds (negative: backwards).
    virtual void mprisSeek(int64_t offsetUs) = 0;
    // Goes to `positionUs` in the current movie.
    virtual void mprisSetPosition(int64_t positionUs) = 0;
    virtual void mprisSetVolume(double volume) = 0;
    virtual void mprisSetLoopStatus(const QString& loopStatus) = 0;
    virtual void mprisSetShuffle(bool shuffle) = 0;
    virtual void mprisOpenUri(const QString& uri) = 0;
    virtual void mprisQuit() = 0;
};

class MprisService {
  public:
    static constexpr const char* kServiceName = "org.mpris.MediaPlayer2.cinelle";
    static constexpr const char* kObjectPath = "/org/mpris/MediaPlayer2";

    // Not owned: the delegate outlives the service.
    explicit MprisService(MprisDelegate* delegate);
    ~MprisService();
    MprisService(const MprisService&) = delete;
    MprisService& operator=(const MprisService&) = delete;

    // Puts the service on the session bus; false (quietly) when there is none.
    bool start();
    void stop();
    bool isRunning() const { return _running; }

    // Announces the properties that changed since the last announcement.
    void update();
    // Tells clients that the position jumped (after a seek or a new position).
    void seeked();

    // The track identifier (an object path) of the track of `serial`.
    static QString trackId(int serial);
    // The URI schemes OpenUri takes, as the service advertises them.
    static QStringList supportedUriSchemes();
    // The MIME types the service advertises: those of the program's document types, the list
    // the desktop entry declares.
    static QStringList supportedMimeTypes();
    // The metadata of a state, as the protocol gives it.
    static QVariantMap metadata(const MprisState& state);

    MprisDelegate* delegate() const { return _delegate; }

  private:
    void announce(const QString& interface, const QVariantMap& changed);

    MprisDelegate* _delegate;
    std::unique_ptr<QObject> _object;  // the bus object with its two adaptors
    bool _running = false;
    MprisState _announced;
};

}  // namespace platform
