#include "support/player_process.h"

#include "platform/core/property_list.h"

#include "support/test_support.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QGuiApplication>
#include <QPixmap>
#include <QScreen>
#include <QStandardPaths>

#include <cctype>
#include <csignal>
#include <cstring>

namespace {

// Compares channel by channel, the tolerance included: with 24, a red of 100 matches 76 to 124.
bool near(QRgb p, QRgb c, int tolerance) {
    return std::abs(qRed(p) - qRed(c)) <= tolerance && std::abs(qGreen(p) - qGreen(c)) <= tolerance &&
           std::abs(qBlue(p) - qBlue(c)) <= tolerance;
}

int countIn(const QImage& shot, const QRect& area, const std::function<bool(QRgb)>& test) {
    int n = 0;
    // Cutting the area to the shot keeps pixel() within the image. An area wholly outside gives an
    // empty rectangle, whose bottom lies above its top, so the loops do not run and the count is
    // 0.
    const QRect r = area.intersected(shot.rect());
    for (int y = r.top(); y <= r.bottom(); ++y) {
        for (int x = r.left(); x <= r.right(); ++x) {
            if (test(shot.pixel(x, y))) ++n;
        }
    }
    return n;
}

// Blocks until xdotool has ended, so successive calls reach the X server in the order they are
// made.
int xdotool(const QStringList& arguments) {
    return QProcess::execute(QStringLiteral("xdotool"), arguments);
}

const QString kPlayerBinary = QStringLiteral(CINELLE_BINARY_DIR "/cinelle");

// The shell command that starts the player with `arguments` as given, byte for byte: QProcess
// passes text arguments as UTF-8, so each argument travels as a printf format, every byte but
// letters, digits and "/._-" written as an octal escape.
QStringList byteArgumentsCommand(const QList<QByteArray>& arguments) {
    QStringList command{QStringLiteral("-c"),
                        QStringLiteral("program=$1; shift; n=$#; while [ \"$n\" -gt 0 ]; do"
                                       " a=$(printf \"$1\"; printf x); set -- \"$@\" \"${a%x}\"; shift;"
                                       " n=$((n - 1)); done; exec \"$program\" \"$@\""),
                        QStringLiteral("sh"), kPlayerBinary};
    for (const QByteArray& argument : arguments) {
        QString format;
        for (const char c : argument) {
            const auto byte = static_cast<unsigned char>(c);
            if (std::isalnum(byte) || std::strchr("/._-", c))
                format += QLatin1Char(c);
            else
                format += QString::asprintf("\\%03o", byte);
        }
        command << format;
    }
    return command;
}

}  // namespace

PlayerProcess::PlayerProcess(const QString& renderer) : _renderer(renderer) {
    // copy() and write() create files here but no folders, so the folder has to exist before
    // either is called.
    QDir().mkpath(folder());
    // These are only defaults in memory: setSetting() may replace them until the first launch
    // writes the file.
    _settings.insert(QStringLiteral("CNEnableTrace"), true);
    _settings.insert(QStringLiteral("CNJumpInterval"), 1);
    _settings.insert(QStringLiteral("CNDisplayFeedback"), true);
    _settings.insert(QStringLiteral("CNDisplaySubtitles"), true);
    _settings.insert(QStringLiteral("CNAutoloadSubtitles"), true);
    _settings.insert(QStringLiteral("CNPlaylistAutoQuit"), false);
    // log() reads standard output alone; merging the channels is what brings standard error into
    // it.
    _process.setProcessChannelMode(QProcess::MergedChannels);
}

PlayerProcess::~PlayerProcess() {
    // The player ends before the compositor, so it does not lose its display while shutting down.
    // Each gets 5 seconds to end on request before it is killed. The temporary folder is a member
    // and is removed after this body, when the processes no longer use it.
    for (QProcess* process : {&_process, &_compositor}) {
        if (process->state() == QProcess::NotRunning) continue;
        process->terminate();
        if (!process->waitForFinished(5000)) {
            process->kill();
            process->waitForFinished(2000);
        }
    }
}

QString PlayerProcess::missingForWholePlayerTests() {
    // Screenshots are grabbed by the test process itself, so it has to run on X too, not only the
    // player.
    if (QGuiApplication::platformName() != QLatin1String("xcb")) return QStringLiteral("needs an X server");
    for (const char* tool : {"xdotool", "tesseract"}) {
        if (QStandardPaths::findExecutable(QString::fromLatin1(tool)).isEmpty())
            return QStringLiteral("needs %1").arg(QString::fromLatin1(tool));
    }
    return {};
}

bool PlayerProcess::useWayland() {
    if (QStandardPaths::findExecutable(QStringLiteral("weston")).isEmpty()) return false;
    // environment() and launch() read this flag, so it has to be set before the player is
    // launched.
    _wayland = true;
    return true;
}

QString PlayerProcess::copy(const QString& fixture, const QString& name) const {
    const QString path = QDir(folder()).filePath(name);
    // QFile::copy does not overwrite: a file already there under this name stays as it was.
    QFile::copy(testing_support::dataPath(fixture), path);
    return path;
}

QString PlayerProcess::write(const QString& name, const QByteArray& text) const {
    const QString path = QDir(folder()).filePath(name);
    QFile file(path);
    // WriteOnly truncates, so a second write under the same name replaces the text.
    if (file.open(QIODevice::WriteOnly)) file.write(text);
    return path;
}

QString PlayerProcess::settingsPath() const {
    return _dir.filePath(QStringLiteral("config/cinelle/org.cinelle.player.plist"));
}

QVariantMap PlayerProcess::savedSettings() const {
    return platform::readPropertyListFile(settingsPath()).toMap();
}

void PlayerProcess::writeSettings() const {
    if (_fresh) {
        QDir().mkpath(QFileInfo(settingsPath()).absolutePath());
        platform::writePropertyListFile(settingsPath(), _settings);
        return;
    }
    testing_support::writeSettingsOfAPlayerThatHasRun(_dir.filePath(QStringLiteral("config")), _settings);
}

QProcessEnvironment PlayerProcess::environment() const {
    const QString runtime = _dir.filePath(QStringLiteral("runtime"));
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("XDG_CONFIG_HOME"), _dir.filePath(QStringLiteral("config")));
    environment.insert(QStringLiteral("XDG_RUNTIME_DIR"), runtime);
    environment.insert(QStringLiteral("XDG_STATE_HOME"), _dir.filePath(QStringLiteral("state")));
    environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("xcb"));
    if (_renderer.isEmpty()) {
        environment.remove(QStringLiteral("CINELLE_RENDER"));
    } else {
        environment.insert(QStringLiteral("CINELLE_RENDER"), _renderer);
    }
    // A sound device that plays to nowhere: the test machine has none, and the player lets go
    // of an audio track it cannot play.
    environment.insert(QStringLiteral("ALSA_CONFIG_PATH"), _dir.filePath(QStringLiteral("asound.conf")));
    for (auto it = _extraEnvironment.cbegin(); it != _extraEnvironment.cend(); ++it)
        environment.insert(it.key(), it.value().toString());
    if (_wayland) {
        environment.insert(QStringLiteral("WAYLAND_DISPLAY"), QStringLiteral("wl-tracks"));
        environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("wayland"));
    }
    return environment;
}

bool PlayerProcess::launchProgram(const QString& program, const QStringList& arguments) {
    if (!_started) writeSettings();
    _started = true;
    _log.clear();
    const QString runtime = _dir.filePath(QStringLiteral("runtime"));
    QDir().mkpath(runtime);
    QFile::setPermissions(runtime, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    QFile sound(_dir.filePath(QStringLiteral("asound.conf")));
    if (sound.open(QIODevice::WriteOnly))
        sound.write("pcm.!default { type null }\nctl.!default { type hw card 0 }\n");
    sound.close();
    if (_wayland && _compositor.state() == QProcess::NotRunning) {
        // weston's socket lies in the runtime folder the player is given.
        QProcessEnvironment compositor = environment();
        compositor.remove(QStringLiteral("WAYLAND_DISPLAY"));
        compositor.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("xcb"));
        _compositor.setProcessEnvironment(compositor);
        _compositor.setProcessChannelMode(QProcess::MergedChannels);
        _compositor.start(QStringLiteral("weston"),
                          {QStringLiteral("--backend=x11-backend.so"), QStringLiteral("--width=1280"),
                           QStringLiteral("--height=720"), QStringLiteral("--socket=wl-tracks")});
        if (!testing_support::waitUntil([&] { return QFile::exists(runtime + QStringLiteral("/wl-tracks")); },
                                        10))
            return false;
    }
    _process.setProcessEnvironment(environment());
    _process.start(program, arguments);
    return _process.waitForStarted(10000);
}

bool PlayerProcess::launch(const QStringList& arguments) {
    return launchProgram(kPlayerBinary, arguments);
}

bool PlayerProcess::launchWithBytes(const QList<QByteArray>& arguments) {
    return launchProgram(QStringLiteral("/bin/sh"), byteArgumentsCommand(arguments));
}

bool PlayerProcess::start(const QStringList& files) {
    return launch(files) && waitForLog(QStringLiteral("Start Playing movie"), 30);
}

int PlayerProcess::send(const QStringList& arguments) {
    return sendProgram(kPlayerBinary, arguments);
}

int PlayerProcess::sendWithBytes(const QList<QByteArray>& arguments) {
    return sendProgram(QStringLiteral("/bin/sh"), byteArgumentsCommand(arguments));
}

int PlayerProcess::sendProgram(const QString& program, const QStringList& arguments) {
    QProcess second;
    second.setProcessEnvironment(environment());
    second.setProcessChannelMode(QProcess::MergedChannels);
    second.start(program, arguments);
    if (!testing_support::waitUntil([&] { return second.state() == QProcess::NotRunning; }, 20)) {
        second.kill();
        second.waitForFinished(2000);
        return -1;
    }
    return second.exitStatus() == QProcess::NormalExit ? second.exitCode() : -1;
}

qint64 PlayerProcess::residentKiB() const {
    if (!running()) return -1;
    QFile status(QStringLiteral("/proc/%1/status").arg(pid()));
    if (!status.open(QIODevice::ReadOnly)) return -1;
    for (const QByteArray& line : status.readAll().split('\n')) {
        // A line such as "VmRSS:   123456 kB" loses its first 6 characters and the blanks around
        // the rest, and the first word of "123456 kB" gives 123456.
        if (line.startsWith("VmRSS:")) return line.mid(6).trimmed().split(' ').value(0).toLongLong();
    }
    return -1;
}

void PlayerProcess::terminate() {
    // Only sends the signal; waitForExit() tells when and how the player ended.
    if (running()) ::kill(static_cast<pid_t>(pid()), SIGTERM);
}

bool PlayerProcess::kill() {
    if (!running()) return true;
    _process.kill();
    return _process.waitForFinished(30000);
}

int PlayerProcess::waitForExit(double seconds) {
    if (!testing_support::waitUntil([&] { return !running(); }, seconds)) return -1;
    // Takes in what the player wrote just before its end, so those last lines are in _log too.
    log();
    return _process.exitStatus() == QProcess::NormalExit ? _process.exitCode() : -1;
}

QString PlayerProcess::log() {
    // readAll() hands out each byte once, so the text is added to _log, and later calls still see
    // the whole run.
    _log += QString::fromUtf8(_process.readAll());
    return _log;
}

int PlayerProcess::logCount(const QString& fragment) {
    return static_cast<int>(log().count(fragment));
}

bool PlayerProcess::waitForLog(const QString& fragment, double seconds, int count) {
    // Lines already in the log count too. To wait for a new one, take logCount() before the action
    // and wait for that number plus one, as pauseAt() does.
    return testing_support::waitUntil([&] { return logCount(fragment) >= count; }, seconds);
}

void PlayerProcess::key(const QString& keys) {
    // "alt+Left space" becomes two arguments, a chord and then a single key, typed in that order.
    // xdotool sends them to the focused window.
    xdotool(QStringList{QStringLiteral("key")} + keys.split(u' '));
}

int PlayerProcess::quitWithEscape(double seconds) {
    QElapsedTimer sinceKey;
    if (!testing_support::waitUntil(
            [&] {
                // The timer is not valid before the first key, so Escape goes out at once and then
                // again after more than 1000 ms. A single key could be lost while the window is
                // not yet able to take it.
                if (!sinceKey.isValid() || sinceKey.elapsed() > 1000) {
                    key(QStringLiteral("Escape"));
                    sinceKey.start();
                }
                return !running();
            },
            seconds))
        return -1;
    // The player has already ended here, so this returns its exit code without a real wait.
    return waitForExit(1);
}

void PlayerProcess::drag(const QPoint& from, const QPoint& to) {
    // Each step once the X server has moved the pointer there.
    auto move = [](const QPoint& p) {
        xdotool({QStringLiteral("mousemove"), QStringLiteral("--sync"), QString::number(p.x()),
                 QString::number(p.y())});
    };
    move(from);
    xdotool({QStringLiteral("mousedown"), QStringLiteral("1")});
    constexpr int kSteps = 4;
    for (int i = 1; i <= kSteps; ++i) move(from + (to - from) * i / kSteps);
    xdotool({QStringLiteral("mouseup"), QStringLiteral("1")});
}

bool PlayerProcess::pauseAt(int seconds) {
    // A seek in the moment after a subtitle track was chosen is taken past the next keyframe
    // by the player (it is still starting to read the track), and nothing tells when it has read
    // it: the keys come a moment later, as a user's do.
    testing_support::spinFor(0.5);
    if (logCount(QStringLiteral("Set Text: Movie: Pause")) == 0) {
        key(QStringLiteral("space"));
        if (!waitForLog(QStringLiteral("Set Text: Movie: Pause"), 30)) return false;
    }
    const int beginnings = logCount(QStringLiteral("Set Text: Movie: Beginning"));
    key(QStringLiteral("alt+Left"));
    if (!waitForLog(QStringLiteral("Set Text: Movie: Beginning"), 30, beginnings + 1)) return false;
    // The feedback text stays the same from one jump to the next: the keys are counted.
    const QString jump = QStringLiteral("Char: \".\"");
    const int jumps = logCount(jump);
    for (int i = 0; i < seconds; ++i) key(QStringLiteral("period"));
    return waitForLog(jump, 30, jumps + seconds);
}

bool PlayerProcess::windowShown(const QString& title) {
    QProcess search;
    // xdotool prints the id of each matching window and nothing when there is none, so any output
    // means shown. It takes the name as a regular expression, so characters such as "(" or "." in
    // a title have a special meaning.
    search.start(QStringLiteral("xdotool"), {QStringLiteral("search"), QStringLiteral("--onlyvisible"),
                                             QStringLiteral("--name"), title});
    search.waitForFinished(5000);
    return !search.readAllStandardOutput().trimmed().isEmpty();
}

bool PlayerProcess::waitForWindow(const QString& title, double seconds) {
    return testing_support::waitUntil([&] { return windowShown(title); }, seconds);
}

QString PlayerProcess::focusedWindowTitle() {
    QProcess focus;
    // The two commands are chained: the first finds the focused window and the second prints the
    // name of the window found.
    focus.start(QStringLiteral("xdotool"),
                {QStringLiteral("getwindowfocus"), QStringLiteral("getwindowname")});
    focus.waitForFinished(5000);
    return QString::fromUtf8(focus.readAllStandardOutput()).trimmed();
}

bool PlayerProcess::typeInto(const QString& title, const QString& keys, double seconds) {
    // key() cannot aim at a window, so the focus is awaited first. On a timeout nothing is typed,
    // and no other window receives the keys.
    if (!testing_support::waitUntil([&] { return focusedWindowTitle().contains(title); }, seconds))
        return false;
    key(keys);
    return true;
}

QImage PlayerProcess::screenshot() {
    // Window 0 stands for the whole screen, so areas are given in screen coordinates. The fixed
    // format gives direct 32-bit pixels, which lightTextIn() needs to set colours by value.
    return QGuiApplication::primaryScreen()->grabWindow(0).toImage().convertToFormat(QImage::Format_RGB32);
}

namespace {

QString ocr(const QImage& image, const QString& language = QStringLiteral("eng")) {
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("area.png"));
    image.save(path);
    QProcess tesseract;
    tesseract.start(QStringLiteral("tesseract"), {path, QStringLiteral("stdout"), QStringLiteral("--psm"),
                                                  QStringLiteral("6"), QStringLiteral("-l"), language});
    if (!tesseract.waitForFinished(20000)) return {};
    return QString::fromUtf8(tesseract.readAllStandardOutput()).simplified();
}

}  // namespace

QString PlayerProcess::textIn(const QImage& shot, const QRect& area) {
    return ocr(shot.copy(area));
}

QString PlayerProcess::textIn(const QImage& shot, const QRect& area, const QString& language, int scale) {
    const QImage part = shot.copy(area);
    return ocr(part.scaled(part.size() * scale, Qt::IgnoreAspectRatio, Qt::SmoothTransformation), language);
}

QString PlayerProcess::lightTextIn(const QImage& shot, const QRect& area) {
    QImage light = shot.copy(area);
    for (int y = 0; y < light.height(); ++y) {
        for (int x = 0; x < light.width(); ++x) {
            const QRgb p = light.pixel(x, y);
            // Turns light text on any darker picture into black on white. qGray weighs green most:
            // yellow (255, 255, 0) comes to 215 and turns black, pure green comes to 127 and turns
            // white.
            light.setPixel(x, y, qGray(p) > 190 ? qRgb(0, 0, 0) : qRgb(255, 255, 255));
        }
    }
    return ocr(light);
}

QString PlayerProcess::waitForText(const QRect& area, const QString& text, double seconds) {
    QString read;
    testing_support::waitUntil(
        [&] {
            const QImage shot = screenshot();
            // The texts read here are drawn light: a shot without a light pixel there is passed
            // over without reading it, so the screen is sampled often while the text is not up.
            if (countIn(shot, area, [](QRgb p) { return qGray(p) > 190; }) == 0) return false;
            read = textIn(shot, area);
            if (read.contains(text)) return true;
            read = lightTextIn(shot, area);
            return read.contains(text);
        },
        seconds);
    return read;
}

bool PlayerProcess::waitForTextGone(const QRect& area, const QString& text, double seconds) {
    return testing_support::waitUntil(
        [&] {
            const QImage shot = screenshot();
            // Both readings have to miss the text in one and the same shot, since either alone may
            // fail to read text that is still there.
            return !textIn(shot, area).contains(text) && !lightTextIn(shot, area).contains(text);
        },
        seconds);
}

bool PlayerProcess::waitForScreen(const std::function<bool(const QImage&)>& shown, double seconds) {
    // Takes a new screenshot for each try, so the condition sees the screen as it changes.
    return testing_support::waitUntil([&] { return shown(screenshot()); }, seconds);
}

int PlayerProcess::brightPixels(const QImage& shot, const QRect& area) {
    return countIn(shot, area, [](QRgb p) { return qRed(p) > 200 && qGreen(p) > 200 && qBlue(p) > 200; });
}

int PlayerProcess::yellowPixels(const QImage& shot, const QRect& area) {
    // The low blue is what sets yellow apart: a white pixel counts in brightPixels() but not here.
    return countIn(shot, area, [](QRgb p) { return qRed(p) > 200 && qGreen(p) > 200 && qBlue(p) < 80; });
}

int PlayerProcess::pixelsNear(const QImage& shot, const QRect& area, QRgb colour, int tolerance) {
    return countIn(shot, area, [&](QRgb p) { return near(p, colour, tolerance); });
}

// Looks at every `step`-th pixel first, then refines only the edges, which spares comparing the
// whole screen. With a step of 4, a square over columns 10 to 30 is first seen at 12 to 28 and
// then widened to 10 and 30. A shape narrower than the step can fall between the grid points, so
// the step has to suit the size of what is sought.
QRect PlayerProcess::extentOf(const QImage& shot, QRgb colour, int tolerance, int step) {
    QRect coarse;
    for (int y = 0; y < shot.height(); y += step) {
        for (int x = 0; x < shot.width(); x += step) {
            // Uniting with the initial null rectangle gives just the new pixel, so the first match
            // needs no special case.
            if (near(shot.pixel(x, y), colour, tolerance)) coarse |= QRect(x, y, 1, 1);
        }
    }
    if (coarse.isEmpty()) return {};
    // Each edge lies within a step outside the coarse one: walk out to the last matching row or
    // column of the coarse rectangle's span.
    auto rowHas = [&](int y) {
        // Ends the walk at the edge of the shot, where pixel() would be out of range.
        if (y < 0 || y >= shot.height()) return false;
        for (int x = coarse.left(); x <= coarse.right(); ++x)
            if (near(shot.pixel(x, y), colour, tolerance)) return true;
        return false;
    };
    auto columnHas = [&](int x) {
        if (x < 0 || x >= shot.width()) return false;
        for (int y = coarse.top(); y <= coarse.bottom(); ++y)
            if (near(shot.pixel(x, y), colour, tolerance)) return true;
        return false;
    };
    // The walks move these copies while the two tests keep to the coarse span. Each walk stops at
    // the first row or column without a match, so it does not cross a gap.
    int top = coarse.top(), bottom = coarse.bottom(), left = coarse.left(), right = coarse.right();
    while (rowHas(top - 1)) --top;
    while (rowHas(bottom + 1)) ++bottom;
    while (columnHas(left - 1)) --left;
    while (columnHas(right + 1)) ++right;
    // Both corners belong to the rectangle: columns 10 to 30 give a width of 21.
    return QRect(QPoint(left, top), QPoint(right, bottom));
}
