/*
 * Runs the player in a process of its own, presses its keys with xdotool and judges it by its log
 * and by what the screen shows. Settings and the choice of Wayland take effect in start(), so they
 * have to be made before it. Output is gathered into one growing text, and waiting for the player
 * mostly means counting a fragment there until it has appeared often enough. Screenshots are read
 * as text by tesseract or checked by counting pixels of a colour.
 */
#include "player_process.h"

#include "support/test_support.h"

#include <QDir>
#include <QFile>
#include <QGuiApplication>
#include <QPixmap>
#include <QProcessEnvironment>
#include <QScreen>
#include <QStandardPaths>

namespace {

// The stored type picks the element: an int 1 becomes an integer, true a boolean, and a type
// without a case a string. Text is escaped because a bare ampersand would break the XML.
QString plistValue(const QVariant& value) {
    switch (value.typeId()) {
        case QMetaType::Bool:
            return value.toBool() ? QStringLiteral("<true/>") : QStringLiteral("<false/>");
        case QMetaType::Int:
        case QMetaType::LongLong:
            return QStringLiteral("<integer>%1</integer>").arg(value.toLongLong());
        case QMetaType::QStringList: {
            QString items;
            for (const QString& item : value.toStringList())
                items += QStringLiteral("<string>%1</string>").arg(item.toHtmlEscaped());
            return QStringLiteral("<array>%1</array>").arg(items);
        }
        default:
            return QStringLiteral("<string>%1</string>").arg(value.toString().toHtmlEscaped());
    }
}

}  // namespace

PlayerProcess::PlayerProcess(const QString& renderer) : _renderer(renderer) {
    QDir().mkpath(folder());
    // A player that has run before: the first start would ask its questions first.
    _settings.insert(testing_support::settingsOfAPlayerThatHasRun());
    _settings.insert(QStringLiteral("CNEnableTrace"), true);
    _settings.insert(QStringLiteral("CNJumpInterval"), 1);
    _settings.insert(QStringLiteral("CNDisplayFeedback"), true);
    _settings.insert(QStringLiteral("CNDisplaySubtitles"), true);
    _settings.insert(QStringLiteral("CNAutoloadSubtitles"), true);
    _settings.insert(QStringLiteral("CNPlaylistAutoQuit"), false);
    _process.setProcessChannelMode(QProcess::MergedChannels);
}

// The player is ended first, while its compositor still runs. Each process gets 5 s to end by
// itself and 2 s more once killed, so both together can take 14 s.
PlayerProcess::~PlayerProcess() {
    for (QProcess* process : {&_process, &_compositor}) {
        if (process->state() == QProcess::NotRunning) continue;
        process->terminate();
        if (!process->waitForFinished(5000)) {
            process->kill();
            process->waitForFinished(2000);
        }
    }
}

// Only notes the choice; start() launches the compositor. False means weston is not on the PATH,
// and the player stays on X11.
bool PlayerProcess::useWayland() {
    if (QStandardPaths::findExecutable(QStringLiteral("weston")).isEmpty()) return false;
    _wayland = true;
    return true;
}

// Tests choose the name so that a subtitle file can share its movie's, as Film.srt does with
// Film.mkv. QFile::copy does not overwrite a file already there.
QString PlayerProcess::copy(const QString& fixture, const QString& name) const {
    const QString path = QDir(folder()).filePath(name);
    QFile::copy(testing_support::dataPath(fixture), path);
    return path;
}

void PlayerProcess::writeSettings() const {
    const QString config = _dir.filePath(QStringLiteral("config/cinelle"));
    QDir().mkpath(config);
    QString entries;
    // Both placeholders are filled in one call, so a percent sign and digit inside a key cannot be
    // taken for the value's place.
    for (auto it = _settings.constBegin(); it != _settings.constEnd(); ++it)
        entries += QStringLiteral("\t<key>%1</key>\n\t%2\n").arg(it.key(), plistValue(it.value()));
    QFile file(config + QStringLiteral("/org.cinelle.player.plist"));
    if (!file.open(QIODevice::WriteOnly)) return;
    file.write(QStringLiteral("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
                              "<!DOCTYPE plist PUBLIC \"-//Apple//DTD PLIST 1.0//EN\" "
                              "\"http://www.apple.com/DTDs/PropertyList-1.0.dtd\">\n"
                              "<plist version=\"1.0\">\n<dict>\n%1</dict>\n</plist>\n")
                   .arg(entries)
                   .toUtf8());
}

bool PlayerProcess::start(const QStringList& files) {
    writeSettings();
    const QString runtime = _dir.filePath(QStringLiteral("runtime"));
    QDir().mkpath(runtime);
    QFile::setPermissions(runtime, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    // The test's own environment is the base, so the player inherits the X display and whatever
    // message bus addresses the test program has set.
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("XDG_CONFIG_HOME"), _dir.filePath(QStringLiteral("config")));
    environment.insert(QStringLiteral("XDG_RUNTIME_DIR"), runtime);
    environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("xcb"));
    if (_wayland) {
        // weston's socket lies in the runtime folder the player is given.
        _compositor.setProcessEnvironment(environment);
        _compositor.setProcessChannelMode(QProcess::MergedChannels);
        _compositor.start(QStringLiteral("weston"),
                          {QStringLiteral("--backend=x11-backend.so"), QStringLiteral("--width=1280"),
                           QStringLiteral("--height=720"), QStringLiteral("--socket=wl-tracks")});
        // The socket appears once weston accepts clients; a player started sooner would find no
        // display. Its name must match the --socket option and WAYLAND_DISPLAY.
        if (!testing_support::waitUntil([&] { return QFile::exists(runtime + QStringLiteral("/wl-tracks")); },
                                        10))
            return false;
        environment.insert(QStringLiteral("WAYLAND_DISPLAY"), QStringLiteral("wl-tracks"));
        environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("wayland"));
    }
    environment.insert(QStringLiteral("CINELLE_RENDER"), _renderer);
    // A sound device that plays to nowhere: the test machine has none, and the player lets go
    // of an audio track it cannot play.
    const QString sound = _dir.filePath(QStringLiteral("asound.conf"));
    QFile soundFile(sound);
    if (soundFile.open(QIODevice::WriteOnly))
        soundFile.write("pcm.!default { type null }\nctl.!default { type hw card 0 }\n");
    // Closing flushes the text to disk before the player starts and reads it.
    soundFile.close();
    environment.insert(QStringLiteral("ALSA_CONFIG_PATH"), sound);
    _process.setProcessEnvironment(environment);
    _process.start(QStringLiteral(CINELLE_BINARY_DIR "/cinelle"), files);
    if (!_process.waitForStarted(10000)) return false;
    // A running process is not enough: keys and screenshots make sense only once the movie plays.
    return waitForLog(QStringLiteral("Start Playing movie"), 20);
}

// Gives the exit code, or -1 both when time runs out and when the player crashed.
int PlayerProcess::waitForExit(double seconds) {
    if (!testing_support::waitUntil([&] { return _process.state() == QProcess::NotRunning; }, seconds))
        return -1;
    log();
    return _process.exitStatus() == QProcess::NormalExit ? _process.exitCode() : -1;
}

// Reading empties the process's buffer, so the text is kept here and counts cover everything read
// so far.
QString PlayerProcess::log() {
    _log += QString::fromUtf8(_process.readAll());
    return _log;
}

// Occurrences are counted, so two in one line add 2, unlike LogCapture::count.
int PlayerProcess::logCount(const QString& fragment) {
    return static_cast<int>(log().count(fragment));
}

// Older lines count too: to wait for a new one, pass the count taken beforehand plus 1.
bool PlayerProcess::waitForLog(const QString& fragment, double seconds, int count) {
    return testing_support::waitUntil([&] { return logCount(fragment) >= count; }, seconds);
}

// Keys are split at spaces, so "x x x" is three presses and "shift+z" one. Returning means xdotool
// has ended, not that the player has handled the keys.
void PlayerProcess::key(const QString& keys) {
    QProcess::execute(QStringLiteral("xdotool"), QStringList{QStringLiteral("key")} + keys.split(u' '));
}

// Reaches a time by pausing, going back to the beginning and jumping forward 1 s per key, as
// CNJumpInterval is 1. Space is pressed only if no pause was ever logged, since it would resume a
// paused movie; the movie must not have been resumed between calls.
bool PlayerProcess::pauseAt(int seconds) {
    // A seek in the moment after a subtitle track was chosen is taken past the next keyframe
    // by the player (it is still starting to read the track): a user's keys come later.
    testing_support::spinFor(0.5);
    if (logCount(QStringLiteral("Set Text: Movie: Pause")) == 0) {
        key(QStringLiteral("space"));
        if (!waitForLog(QStringLiteral("Set Text: Movie: Pause"), 5)) return false;
    }
    // Counted before the key is pressed, so a line from an earlier call cannot pass for this one.
    const int beginnings = logCount(QStringLiteral("Set Text: Movie: Beginning"));
    key(QStringLiteral("alt+Left"));
    if (!waitForLog(QStringLiteral("Set Text: Movie: Beginning"), 5, beginnings + 1)) return false;
    // The feedback text stays the same from one jump to the next: the keys are counted.
    const QString jump = QStringLiteral("Char: \".\"");
    const int jumps = logCount(jump);
    for (int i = 0; i < seconds; ++i) key(QStringLiteral("period"));
    // With 3 jumps logged before and `seconds` 2, this waits until 5 are logged.
    if (!waitForLog(jump, 5, jumps + seconds)) return false;
    // The picture and its subtitles at the new time.
    testing_support::spinFor(1.0);
    return true;
}

// Window 0 is the whole screen, so coordinates are those of the screen, not of the player's
// window.
QImage PlayerProcess::screenshot() {
    return QGuiApplication::primaryScreen()->grabWindow(0).toImage().convertToFormat(QImage::Format_RGB32);
}

// Line breaks become single spaces, so text on two lines compares as one. Empty if tesseract
// cannot start or takes over 20 s.
QString PlayerProcess::textIn(const QImage& shot, const QRect& area) {
    QTemporaryDir dir;
    const QString image = dir.filePath(QStringLiteral("area.png"));
    shot.copy(area).save(image);
    QProcess tesseract;
    tesseract.start(QStringLiteral("tesseract"),
                    {image, QStringLiteral("stdout"), QStringLiteral("--psm"), QStringLiteral("6"),
                     QStringLiteral("-l"), QStringLiteral("eng")});
    if (!tesseract.waitForFinished(20000)) return {};
    return QString::fromUtf8(tesseract.readAllStandardOutput()).simplified();
}

// Returns the last reading even when time runs out, so a failed comparison shows what was on the
// screen. The clock is checked only between readings, so a slow one can overrun `seconds`.
QString PlayerProcess::waitForText(const QRect& area, const QString& text, double seconds) {
    QString read;
    testing_support::waitUntil(
        [&] {
            read = textIn(screenshot(), area);
            return read.contains(text);
        },
        seconds);
    return read;
}

int PlayerProcess::brightPixels(const QImage& shot, const QRect& area) {
    int n = 0;
    // QRect's bottom and right are inclusive: an area of height 160 from y 560 ends at 719. The
    // area must lie within the image.
    for (int y = area.top(); y <= area.bottom(); ++y) {
        for (int x = area.left(); x <= area.right(); ++x) {
            const QRgb p = shot.pixel(x, y);
            if (qRed(p) > 200 && qGreen(p) > 200 && qBlue(p) > 200) ++n;
        }
    }
    return n;
}

int PlayerProcess::yellowPixels(const QImage& shot, const QRect& area) {
    int n = 0;
    for (int y = area.top(); y <= area.bottom(); ++y) {
        for (int x = area.left(); x <= area.right(); ++x) {
            const QRgb p = shot.pixel(x, y);
            // Low blue sets yellow apart from white: (255, 255, 0) counts here, while (255, 255,
            // 255) counts only in brightPixels.
            if (qRed(p) > 200 && qGreen(p) > 200 && qBlue(p) < 80) ++n;
        }
    }
    return n;
}
