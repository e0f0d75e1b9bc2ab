#pragma once
// The one libmpv playback handle: plays the MovieHandle it is given and keeps that movie's
// time, rate and callbacks.
//
// libmpv loads a file asynchronously while callers expect a movie to be ready the moment it
// is set: commands given before the file has loaded (set time, start, stop, rate, steps) are
// kept as the wanted state and applied once it has, and the time read meanwhile is the time
// set. Rates mpv cannot play (negative, or above kMaxNativeRate) are emulated: the picture is
// paused and a virtual position moving at rate x elapsed time is shown by keyframe seeks every
// kEmulationInterval seconds (mpv lands on the keyframe at or before the position, so the
// picture moves from keyframe to keyframe at the rate's average speed); the time read and the
// movie's time callbacks follow the virtual position. mpv events are drained on the main thread
// through a queued call from mpv's wakeup callback. Main thread only.
//
// With the "libmpv" video output, mpv drops the video of a file loaded before a render context
// exists; the movie view says when one does (setRenderContextReady), and files wait for it.

#include "platform/movie/movie_handle.h"
#include "platform/movie/mpv_handles.h"

#include <QObject>
#include <QString>

#include <atomic>
#include <deque>
#include <functional>
#include <memory>
#include <optional>
#include <utility>
#include <vector>

struct mpv_event;
struct mpv_event_end_file;
struct mpv_event_property;
struct mpv_event_start_file;

namespace platform {

class Timer;

class MoviePlayer : public QObject {
    Q_OBJECT
  public:
    struct Options {
        // mpv's video output: "libmpv" for a render context (the movie view), "null" for none.
        QString videoOutput = QStringLiteral("libmpv");
        // mpv's audio output; empty for mpv's default, "null" for none.
        QString audioOutput;
    };
    static constexpr float kMaxNativeRate = 2.0f;
    static constexpr double kEmulationInterval = 0.15;
    static constexpr float kMaxVolume = 10.0f;  // 1000 %: mpv's own limit

    explicit MoviePlayer(const Options& options);
    MoviePlayer() : MoviePlayer(Options()) {}
    ~MoviePlayer() override;

    // Whether the session has anywhere to play sound (probed once). Without it players made with
    // mpv's default audio output play without sound (mpv's null output), and the first probe
    // says so in one line, written whether tracing or not.
    static bool audioDeviceAvailable();

    // False when libmpv could not be started (logged); every call is then harmless.
    bool isValid() const { return _mpv != nullptr; }
    // The mpv core, shared with the render contexts made for it (mpv_handles.h), and the same
    // core unowned, for calls on it.
    const MpvCore& mpvCore() const { return _mpv; }
    mpv_handle* mpvHandle() const { return _mpv.get(); }
    // Every event the player drains is handed to each listener first (the replies and observed
    // properties of requests others made on mpvHandle(), with reply ids and property ids of
    // their own: reply ids with bit 61 or 60 set, property ids from 100). One listener per
    // `owner`; an empty one removes the owner's.
    using EventListener = std::function<void(const ::mpv_event*)>;
    void setEventListener(const void* owner, EventListener listener);

    // Shows `movie` (or nothing). The movie let go keeps its time.
    void setMovie(MovieHandle* movie);
    // Starts loading the file at `url` before the movie that shows it is set (at launch, the
    // first file given, while the window fades in): mpv opens it paused at its beginning and
    // decodes its first picture, which waits to be drawn. A movie of that URL set next, at its
    // beginning, takes the loaded file over instead of loading it again; any other movie
    // replaces it. Does nothing while a movie is set, or when a file is loaded ahead already.
    void preload(const QUrl& url);
    // The URL loaded ahead of its movie, until a movie is set (empty: none), and whether mpv
    // has loaded it.
    QUrl preloadedURL() const { return _preload.url; }
    bool isPreloadLoaded() const { return _preload.loaded; }
    MovieHandle* movie() const { return _movie; }
    // Whether mpv has loaded the current movie's file.
    bool isLoaded() const { return _loaded; }

    // Whether files wait for a render context (the "libmpv" video output).
    bool needsRenderContext() const { return _needsRenderContext; }
    // A render context now exists (true) or is gone (false). A movie set meanwhile is loaded
    // now; one that lost its picture with a context is loaded again at its time.
    void setRenderContextReady(bool ready);
    bool isRenderContextReady() const { return _renderReady; }

    void start();
    void stop();
    bool isPlaying() const { return _playing; }
    // The playing rate (1.0 = normal; negative plays backwards). Changes the speed of a
    // playing movie and is used by the next start.
    float rate() const { return _rate; }
    void setRate(float rate);
    bool isEmulatingRate() const { return _emulating; }
    // The playing speed that rate 1.0 stands for (1.0 = the movie's own), kept across movies
    // until changed, the voice at its own pitch. Other rates (fast play) are their own speeds,
    // as before. Values that are not finite and above zero are refused.
    double speed() const { return _speed; }
    void setSpeed(double speed);
    // Frames dropped so far for the current file, by the video output and by the decoder.
    long long droppedFrameCount() const;
    // The time of the frame mpv last reported showing (the keyframe reached while emulating).
    int32_t pictureTime() const { return _time; }

    // 1.0 = 100 %; values above 1.0 amplify, up to kMaxVolume.
    float volume() const { return _volume; }
    void setVolume(float volume);
    bool isMuted() const { return _muted; }
    void setMuted(bool muted);

    void gotoBeginning();
    void gotoEnd();
    // An exact one-frame step, forwards for a positive `direction`, else backwards; it stops
    // playback. Before the file has loaded, the step moves the time the movie starts at.
    // Steps given faster than mpv makes them wait in order, and each moves one frame: mpv
    // forgets a step back given while a seek runs, and a pause or a seek forgets the steps
    // forward it has not made yet, so one step is in flight at a time. A seek or a start drops
    // the steps still waiting.
    void step(int direction);
    void stepForward() { step(1); }
    void stepBack() { step(-1); }
    // Whether a seek (or a step back) given mpv has not ended yet.
    bool isSeeking() const { return _seeking; }
    // Whether steps wait or one is in flight.
    bool isStepping() const { return !_steps.empty() || _stepPhase != StepPhase::kIdle; }

    // Called by MovieHandle.
    int32_t movieTime(const MovieHandle* movie) const;
    void setMovieTime(MovieHandle* movie, int32_t time);
    int32_t movieRate(const MovieHandle* movie) const;
    int32_t movieDuration(const MovieHandle* movie) const;
    void movieDestroyed(MovieHandle* movie);

  signals:
    void fileLoaded();
    void playbackFailed(const QString& message);
    void playingChanged(bool playing);
    void positionChanged(int32_t time);
    void durationChanged(int32_t duration);

  private:
    Q_INVOKABLE void drainEvents();
    // One event of mpv, handed to the step for its kind (movie_player_events.cpp).
    void handleEvent(::mpv_event* event);
    void fileStarted(const ::mpv_event_start_file* data);
    void fileFinishedLoading();
    void fileEnded(const ::mpv_event_end_file* data);
    void commandReplied(uint64_t replyId, int error);
    void propertyChanged(uint64_t property, const ::mpv_event_property* prop);
    void command(std::initializer_list<const char*> args, uint64_t replyId = 0);
    void setFlag(const char* name, bool value);
    // Turns the picture `degrees` clockwise (0, 90, 180, 270) with a video filter.
    void applyRotation(int degrees);
    void setDouble(const char* name, double value);
    void seekTo(int32_t time, bool exact);
    void applyPlayState();
    // The speed mpv plays at for the present rate.
    double nativeSpeed() const { return _rate == 1.0f ? _speed : static_cast<double>(_rate); }
    void startEmulation();
    void stopEmulation();
    void emulationTick();
    void reachedEnd();
    // The end of the current file: a failure when nothing of it reached the output.
    void reachedEndOfFile();
    // The current movie cannot be played: the log line and playbackFailed, saying `reason`.
    void reportFailure(const QString& reason);
    void seeksEnded();
    double emulatedTime() const;
    void seekToEmulatedPosition();
    void loadCurrentMovie();
    void startPreload();
    // The movie's file has loaded: the wanted state is applied.
    void fileDidLoad();
    int32_t currentTime() const;
    // Steps: the next waiting one starts once nothing is in flight; it first reads mpv's time,
    // since a time reported after a seek may arrive after the seek's end.
    void startNextStep();
    void stepTimeRead(uint64_t replyId, std::optional<int32_t> time);
    void stepEnded();
    void resetSteps();

    // A file loaded before its movie was set (preload).
    struct Preload {
        QUrl url;
        bool started = false;  // loadfile given (else waiting for a render context)
        bool loaded = false;
        bool failed = false;
        bool output = false;  // its first picture or sound has reached the output
        long long entryId = -1;
    };

    MpvCore _mpv;
    MovieHandle* _movie = nullptr;
    Preload _preload;
    bool _needsRenderContext = false;
    bool _renderReady = true;
    bool _loadDeferred = false;
    bool _loaded = false;
    // A picture or sound of the file reached its output since the file loaded. A file that ends
    // without one (its index read, its pictures out of reach) played nothing: it failed to play.
    bool _outputSeen = false;
    bool _failed = false;
    const char* _rotationFilter = "";  // the video filter in place, one of applyRotation's
    long long _entryId = -1;
    bool _eof = false;
    bool _playing = false;
    float _rate = 1.0f;
    double _speed = 1.0;
    float _volume = 1.0f;
    bool _muted = false;
    int32_t _time = 0;                    // last time reported by mpv, in movie units
    int32_t _duration = 0;                // duration reported by mpv, 0 = use the probe's
    std::optional<int32_t> _pendingTime;  // set before the file loaded
    std::optional<int32_t> _seekTarget;   // an exact seek in flight
    // The reply ids of the properties observed (movie_player_events.cpp handles their changes).
    enum ObservedProperty : uint64_t {
        kTimeProperty = 1,
        kDurationProperty = 2,
        kEndReachedProperty = 3,
        kFrameDropProperty = 4,         // frame-drop-count
        kDecoderFrameDropProperty = 5,  // decoder-frame-drop-count
        kSpeedProperty = 6,             // speed: traced as mpv reports it
        kVideoOutputProperty = 7,       // video-out-params/w: a picture has reached the output
        kAudioOutputProperty = 8,       // audio-out-params/samplerate: a sound has
    };
    static constexpr uint64_t kSeekReply = uint64_t(1) << 62;  // reply ids of seeks
    static constexpr int32_t kEmulationMinimumStep = 40;       // movie units: about a frame
    uint64_t _seeksIssued = 0;
    uint64_t _seeksAcknowledged = 0;
    bool _awaitingSeekStart = false;
    bool _emulating = false;
    double _virtualTime = 0;  // movie units, while emulating
    double _lastTick = 0;
    bool _emulationSeekInFlight = false;
    int32_t _lastEmulationSeek = 0;
    std::shared_ptr<Timer> _emulationTimer;
    std::atomic<bool> _wakeupPending{false};
    std::vector<std::pair<const void*, EventListener>> _listeners;
    long long _droppedFrames[2] = {0, 0};  // observed: frame-drop-count, decoder-frame-drop-count
    // Steps. A step forward ends when mpv reports a later time (or the end), a step back (a
    // seek for mpv) with the seeks; the watchdog ends one mpv never answers.
    enum class StepPhase { kIdle, kReadingTime, kForward, kBackward };
    static constexpr uint64_t kStepReply = uint64_t(1) << 60;  // reply ids of step requests
    static constexpr double kStepWatchdog = 10.0;
    bool _seeking = false;  // a seek (or a step back) issued has not ended
    std::deque<int> _steps;
    StepPhase _stepPhase = StepPhase::kIdle;
    uint64_t _stepRequests = 0;
    int32_t _stepFrom = 0;
    std::shared_ptr<Timer> _stepWatchdog;
};

}  // namespace platform
