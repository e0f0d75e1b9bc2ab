#pragma once
// The real `cinelle` on the test run's X server, started and driven as a user would: its own
// settings folder (XDG_CONFIG_HOME) and runtime folder (XDG_RUNTIME_DIR), so it only ever meets
// the second invocations of its own test; keys and the mouse through xdotool; the screen read
// back as pixels and, through tesseract, as text. Its log (tracing on) tells when it has done
// something. One object may run the player several times on the same settings file.

#include <QImage>
#include <QProcess>
#include <QProcessEnvironment>
#include <QRect>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>
#include <QVariant>
#include <QVariantMap>

#include <functional>

class PlayerProcess {
  public:
    // `renderer`: "opengl" or "software" (the player's renderer override), or empty for the
    // player's own choice.
    explicit PlayerProcess(const QString& renderer = QString());
    ~PlayerProcess();
    PlayerProcess(const PlayerProcess&) = delete;
    PlayerProcess& operator=(const PlayerProcess&) = delete;

    // Whether this machine can run the player's whole-player tests (an X server, xdotool and
    // tesseract); the reason when it cannot.
    static QString missingForWholePlayerTests();

    // A folder of the test's own for movies and subtitle files.
    QString folder() const { return _dir.filePath(QStringLiteral("files")); }
    // Copies a fixture (under tests/data) into folder() as `name`; its path.
    QString copy(const QString& fixture, const QString& name) const;
    // Writes `text` into folder() as `name`; its path.
    QString write(const QString& name, const QByteArray& text) const;

    // Settings written to the player's settings file before its first start (booleans,
    // integers, strings and lists of strings), over those of a player that has run before,
    // tracing on, a one-second jump, feedback and subtitles on and no quit at the end of the list.
    // Later starts find the file as the player left it.
    void setSetting(const QString& key, const QVariant& value) { _settings.insert(key, value); }
    // A player that never ran: its first settings file holds only what setSetting gives from
    // here on (none of the settings above), so it asks its first-start questions.
    void startAfresh() {
        _fresh = true;
        _settings.clear();
    }
    QString settingsPath() const;
    // An environment variable for the player's later starts (the autosave interval, say).
    void setEnvironment(const QString& name, const QString& value) { _extraEnvironment.insert(name, value); }
    // The settings file as it is on disk now.
    QVariantMap savedSettings() const;

    // Runs the player as a Wayland client of a compositor of its own (weston, in a window on the
    // test run's X server); keys do not reach it there. False when weston is not installed.
    bool useWayland();

    // Starts the player with `arguments` (files, folders, URLs); whether it started.
    bool launch(const QStringList& arguments);
    // The same with arguments as bytes, any byte (a name that is not UTF-8, say) as it is.
    bool launchWithBytes(const QList<QByteArray>& arguments);
    // Starts the player with `files` and waits until the movie plays.
    bool start(const QStringList& files);
    // A second `cinelle` with `arguments` in the same session: it hands them to the running
    // player and ends. Its exit code, or -1 when it crashed or did not end.
    int send(const QStringList& arguments);
    int sendWithBytes(const QList<QByteArray>& arguments);
    bool running() const { return _process.state() != QProcess::NotRunning; }
    qint64 pid() const { return _process.processId(); }
    // The player's resident memory (VmRSS) in KiB, or -1 when it is not running.
    qint64 residentKiB() const;
    void terminate();
    // SIGKILL, as a crash or a power loss ends it: nothing saved on the way out; whether it ended.
    bool kill();
    // Waits for the player to end by itself; its exit code, or -1 when it does not end.
    int waitForExit(double seconds);

    // What the player wrote since its last start (standard output and error).
    QString log();
    int logCount(const QString& fragment);
    bool waitForLog(const QString& fragment, double seconds, int count = 1);

    // Types `keys` (xdotool's key names, separated by spaces).
    void key(const QString& keys);
    // Types Escape again each second until the player has ended (it takes the keys once its
    // window has them); its exit code, or -1.
    int quitWithEscape(double seconds);
    // Drags with the left button from `from` to `to` (screen coordinates), in small steps.
    static void drag(const QPoint& from, const QPoint& to);
    // Pauses the movie at `seconds` from its beginning (whole seconds: one jump forward each),
    // once the player has taken every jump's key. The picture gets there a moment later: read it
    // with the waits below.
    bool pauseAt(int seconds);
    // Whether a window whose title contains `title` is shown.
    static bool windowShown(const QString& title);
    bool waitForWindow(const QString& title, double seconds);
    // The title of the window that has the keyboard focus.
    static QString focusedWindowTitle();
    // Types `keys` once the window whose title contains `title` has the keyboard focus; whether
    // it had.
    bool typeInto(const QString& title, const QString& keys, double seconds = 10);

    // The screen, and the text tesseract reads in `area` of it (lines joined by spaces).
    static QImage screenshot();
    static QString textIn(const QImage& shot, const QRect& area);
    // The same read with tesseract's data for `language` ("fra", "deu"), the area enlarged
    // `scale` times first (small letters, accents).
    static QString textIn(const QImage& shot, const QRect& area, const QString& language, int scale);
    // The same for light text over a picture too bright for tesseract to tell from it: only
    // the light pixels of `area` are read, as black on white.
    static QString lightTextIn(const QImage& shot, const QRect& area);
    // Waits until the text read in `area` (either way) contains `text`; the last text read. The
    // text is light (the player's feedback, display and subtitles).
    QString waitForText(const QRect& area, const QString& text, double seconds);
    // Waits until neither way reads `text` in `area`; whether it went.
    bool waitForTextGone(const QRect& area, const QString& text, double seconds);
    // Waits until `shown` holds for a screenshot.
    static bool waitForScreen(const std::function<bool(const QImage&)>& shown, double seconds);
    // Pixels of `area` whose red, green and blue are all above 200 / match yellow.
    static int brightPixels(const QImage& shot, const QRect& area);
    static int yellowPixels(const QImage& shot, const QRect& area);
    // Pixels of `area` within `tolerance` of `colour` in each channel.
    static int pixelsNear(const QImage& shot, const QRect& area, QRgb colour, int tolerance = 24);
    // The smallest rectangle holding every pixel of the shot near `colour` (scanned on a grid of
    // `step` pixels, then refined to the pixel at its edges); empty when none is.
    static QRect extentOf(const QImage& shot, QRgb colour, int tolerance = 24, int step = 4);

  private:
    bool launchProgram(const QString& program, const QStringList& arguments);
    int sendProgram(const QString& program, const QStringList& arguments);
    void writeSettings() const;
    QProcessEnvironment environment() const;

    QString _renderer;
    QTemporaryDir _dir;
    QVariantMap _settings;
    QVariantMap _extraEnvironment;
    bool _started = false;
    bool _fresh = false;
    QProcess _process;
    QProcess _compositor;
    bool _wayland = false;
    QString _log;
};
