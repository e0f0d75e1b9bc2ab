#pragma once
// MoviePlayerTracks: the tracks the movie player plays and draws for its current movie. The
// player draws a subtitle track itself while one is chosen here: a track inside the movie
// (by its number, MovieTrack::id) or a subtitle file read by the player (ASS, SSA, WebVTT);
// otherwise none ("sid=no"). It also picks the audio track, delays the subtitles it draws,
// styles the text subtitles that carry no style of their own, and turns hardware decoding on
// or off.
//
// What is chosen belongs to the player's movie at the time of the choice. The player loads a
// file asynchronously: choices made before the file has loaded are kept and applied once it
// has (a subtitle file can only be added to a loaded file), and are applied again when the
// player loads the file anew (after the picture's render context was replaced). A file that
// loads for a movie nothing was chosen for starts without player-drawn subtitles and with the
// audio track the preferred languages pick. Main thread only; the player must outlive it.
//
// Nothing here waits for the player: a read or a change made while a frame is due would wait
// for mpv while mpv waits for this thread to draw that frame. Changes and commands go to the
// player as asynchronous requests that run in the order made, and what is read comes from properties the
// player reports as they change; the answers follow the player a moment later.

#include <QColor>
#include <QHash>
#include <QObject>
#include <QString>
#include <QStringList>
#include <QVariant>

#include <deque>
#include <functional>

struct mpv_event;

namespace platform {

class MovieHandle;
class MoviePlayer;

// How the player draws text subtitles that carry no style of their own (SubRip, WebVTT,
// mov_text tracks and files). Sizes are in pixels of a 720-pixel-high picture. A box colour
// with any opacity draws the text on a box of that colour, `boxPadding` beyond the letters
// (the outline and the shadow are not drawn then).
struct PlayerSubtitleStyle {
    QString fontFamily;
    double fontSize = 55;
    QColor color = Qt::white;
    double outlineSize = 3;
    QColor outlineColor = Qt::black;
    double shadowOffset = 0;
    QColor shadowColor = QColor(0, 0, 0, 128);
    QColor boxColor = QColor(0, 0, 0, 0);
    double boxPadding = 0;

    bool operator==(const PlayerSubtitleStyle&) const = default;
};

class MoviePlayerTracks : public QObject {
    Q_OBJECT
  public:
    // Seconds between choosing a subtitle track while a file plays and reading the entries of the
    // present time again.
    static constexpr double kRefreshDelay = 0.25;

    explicit MoviePlayerTracks(MoviePlayer* player);
    ~MoviePlayerTracks() override;
    MoviePlayerTracks(const MoviePlayerTracks&) = delete;
    MoviePlayerTracks& operator=(const MoviePlayerTracks&) = delete;

    // Subtitles: the player draws track `id` of the movie, the file at `path` read in
    // `codepage` ("auto" detects it; otherwise a character set name such as "UTF-8" or
    // "windows-1251"), or nothing.
    void showSubtitleTrack(int id);
    void showSubtitleFile(const QString& path, const QString& codepage);
    void hideSubtitles();
    // The subtitle track the player draws now (files count with the number the player gave
    // them); 0 for none.
    int shownSubtitleTrack() const;
    // Seconds the drawn subtitles come later (negative: earlier), for the present movie.
    void setSubtitleDelay(double seconds);
    double subtitleDelay() const;
    void setSubtitleStyle(const PlayerSubtitleStyle& style);
    const PlayerSubtitleStyle& subtitleStyle() const { return _style; }

    // Audio: track `id` of the movie, or 0 for the one the preferred languages pick (else the
    // file's default).
    void selectAudioTrack(int id);
    // The audio track chosen for the movie, else the one the player picked; 0 for none or not
    // known yet.
    int selectedAudioTrack() const;
    // Language codes in order of preference (any ISO 639 form); empty: the file's default.
    void setPreferredAudioLanguages(const QStringList& codes);
    // The codes the player was last given.
    const QStringList& preferredAudioLanguages() const { return _preferredLanguages; }

    // Hardware decoding where a decoder is usable ("auto-safe"), else software decoding.
    void setHardwareDecoding(bool on);
    bool isHardwareDecoding() const { return _hardwareDecoding; }
    // The hardware decoder in use for the current file ("vaapi", ...); empty when decoding in
    // software or before the first frame.
    QString hardwareDecoder() const;

    // Whether every change and command made here has the player's answer (the values it reports
    // as they change follow a moment later).
    bool isSettled() const { return _waiting.empty() && _sent.isEmpty(); }

    // Whether a message of the player comes from trying a hardware decoder this machine does not
    // have (such as a missing GPU driver library): those are trace lines, not errors, since
    // decoding goes on in software.
    static bool isHardwareDecoderProbeMessage(const QString& prefix, const QString& text);

  private:
    enum class SubtitleKind { None, Track, File };
    struct Choice {
        const MovieHandle* movie = nullptr;
        SubtitleKind subtitles = SubtitleKind::None;
        int track = 0;
        QString path;
        QString codepage;
        int audio = 0;
        double delay = 0;
    };

    // The choice for the player's present movie, started afresh when the movie changed.
    Choice& _choice();
    void _applySubtitles();
    // Has the player read the subtitles of the present time again.
    void _refresh();
    void _applyAudio();
    void _applyDelay();
    void _fileLoaded();
    void _firstFrame();
    void _addSubtitleFile();
    // Traces the value of each property named, once the player has answered for all.
    void _traceProperties(const QString& format, const QByteArrayList& names);

    // One request to the player: a property change, a command or a property read (`args` are
    // the name and value, the command's words, or the name). `done` gets mpv's error code and,
    // for a read, the value.
    struct Request {
        enum class Kind { Set, Command, Get } kind;
        QByteArrayList args;
        std::function<void(int error, const QVariant& value)> done;
    };
    void _setProperty(const char* name, const QByteArray& value);
    void _send(Request request);
    void _sendNext();
    void _event(const ::mpv_event* event);

    MoviePlayer* _player;
    // Requests not sent yet, and those with the player by reply id. The player runs changes and
    // reads in the order sent, but a command (such as reading a file) on a thread of its own:
    // what follows a command waits for its reply.
    std::deque<Request> _waiting;
    QHash<uint64_t, Request> _sent;
    uint64_t _commandInFlight = 0;
    uint64_t _requestId = 0;
    // Values the player reports as they change (kObserved in the source).
    QByteArray _hwdecCurrent, _aid, _sid;
    QStringList _preferredLanguages;
    int _fileGeneration = 0;  // counts the files loaded, so that late answers are known
    Choice _wanted;
    // Files added to the loaded file: path -> (track number, codepage read in).
    QHash<QString, std::pair<int, QString>> _addedFiles;
    bool _hardwareDecoding = false;
    PlayerSubtitleStyle _style;
    bool _styleSent = false;
    bool _decoderReported = true;
};

}  // namespace platform
