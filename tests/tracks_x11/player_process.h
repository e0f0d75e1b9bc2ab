#pragma once
// The real `cinelle` on the test run's X server, driven as a user would: its own settings file
// and runtime folder, keys typed with xdotool, the screen read back as pixels and, through
// tesseract, as text. Its log (standard error, tracing on) tells when it has done something.

#include <QImage>
#include <QMap>
#include <QProcess>
#include <QRect>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>
#include <QVariant>

class PlayerProcess {
  public:
    // `renderer`: "opengl" or "software" (the player's renderer override).
    explicit PlayerProcess(const QString& renderer);
    ~PlayerProcess();
    PlayerProcess(const PlayerProcess&) = delete;
    PlayerProcess& operator=(const PlayerProcess&) = delete;

    // A folder of the test's own for movies and subtitle files.
    QString folder() const { return _dir.filePath(QStringLiteral("files")); }
    // Copies a fixture (under tests/data) into folder() as `name`; its path.
    QString copy(const QString& fixture, const QString& name) const;

    // Settings written to the player's settings file before it starts (booleans, integers,
    // strings and lists of strings), over tracing on, a one-second jump and feedback on.
    void setSetting(const QString& key, const QVariant& value) { _settings.insert(key, value); }

    // Runs the player as a Wayland client of a compositor of its own (weston, in a window on the
    // test run's X server); keys do not reach it there. False when weston is not installed.
    bool useWayland();

    // Starts the player with `files` and waits until the movie plays.
    bool start(const QStringList& files);
    // Waits for the player to end by itself; its exit code, or -1 when it does not end.
    int waitForExit(double seconds);
    QString log();
    int logCount(const QString& fragment);
    bool waitForLog(const QString& fragment, double seconds, int count = 1);

    // Types `keys` (xdotool's key names, separated by spaces).
    void key(const QString& keys);
    // Pauses the movie at `seconds` from its beginning (whole seconds: one jump forward each),
    // and waits for the picture to settle there.
    bool pauseAt(int seconds);

    // The screen, and the text tesseract reads in `area` of it (lines joined by spaces).
    static QImage screenshot();
    static QString textIn(const QImage& shot, const QRect& area);
    // Waits until the text read in `area` contains `text`; the last text read.
    QString waitForText(const QRect& area, const QString& text, double seconds);
    // Pixels of `area` whose red, green and blue are all above 200 / match yellow.
    static int brightPixels(const QImage& shot, const QRect& area);
    static int yellowPixels(const QImage& shot, const QRect& area);

  private:
    void writeSettings() const;

    QString _renderer;
    QTemporaryDir _dir;
    QMap<QString, QVariant> _settings;
    QProcess _process;
    QProcess _compositor;
    bool _wayland = false;
    QString _log;
};
