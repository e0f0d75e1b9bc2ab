#pragma once
// Helpers shared by the tests.

#include "platform/core/application.h"
#include "platform/core/log.h"
#include "platform/movie/movie_view_base.h"
#include "platform/window/window_layer.h"

#include <QByteArray>
#include <QString>
#include <QStringList>
#include <QVariantMap>

#include <functional>
#include <mutex>

namespace platform {
class MovieHandle;
class UserDefaults;
}  // namespace platform

namespace testing_support {

// How the tests' movie views show a movie: without a picture or sound ("null" outputs), or
// with a picture on the screen (libmpv's render API) drawn by `renderMode`, without sound.
platform::MovieViewBase::Presentation headless();
platform::MovieViewBase::Presentation onScreen(
    platform::MovieViewBase::RenderMode renderMode = platform::MovieViewBase::kRenderAutomatic);

// Screens of a test's own, given to the full-screen window instead of the window system's.
class FakeScreens : public platform::ScreenList {
  public:
    FakeScreens() = default;
    explicit FakeScreens(const QList<platform::Screen>& screens) : list(screens) {}
    QList<platform::Screen> screens() const override { return list; }
    QList<platform::Screen> list;
};

// Path of a fixture under tests/data.
QString dataPath(const QString& relative);
// Path of a generated test clip (tests/data/media), made by tools/make-test-media.sh.
QString mediaPath(const QString& name);

// `mp4` (an MP4 file whose index, its "moov" box, follows its pictures, as ffmpeg writes it)
// with `padding` bytes of free space put before the index; empty when the index does not follow
// the pictures. A reader that can only go forward (from a server that refuses byte ranges) reads
// that far past the pictures to find the index, and cannot go back to them.
QByteArray withPaddingBeforeIndex(const QByteArray& mp4, qsizetype padding);

// Writes, under the settings folder `configHome` (what XDG_CONFIG_HOME names), the settings of
// a player that has run before: a player started on them asks no first-start questions, shows
// no donation prompt and checks for no new version at launch. `more` adds settings of its own.
void writeSettingsOfAPlayerThatHasRun(const QString& configHome, const QVariantMap& more = {});
// Those settings themselves.
QVariantMap settingsOfAPlayerThatHasRun();
// The same settings, stored in `store`.
void settleAsAPlayerThatHasRun(platform::UserDefaults* store);

// Collects the log lines written while it exists (tracing lines too, while tracing is on).
class LogCapture {
  public:
    LogCapture();
    ~LogCapture();
    QStringList lines() const;
    bool contains(const QString& fragment) const;
    int count(const QString& fragment) const;

  private:
    mutable std::mutex _mutex;
    QStringList _lines;
    platform::LogSink _previous;
};

// The deadline of a wait for an event: long, since it only bounds a failure.
constexpr double kEventDeadline = 30.0;

// Runs the Qt event loop (and the run loop's timers) until `done` answers true or
// `timeoutSeconds` pass. Returns whether `done` became true.
bool waitUntil(const std::function<bool()>& done, double timeoutSeconds);
// Runs the event loop for `seconds`.
void spinFor(double seconds);
// Seeks `movie`, shown by a player that has loaded it, to the time it reads now, and waits
// for that seek to end: mpv has then answered everything it was given before (a later event
// for "nothing more comes"). Takes the movie's time-jump callback.
bool settleMovie(platform::MovieHandle& movie);
// Runs `passes` whole passes of the event loop, each ended by a call queued behind what was
// pending (a later event for "nothing more comes" of queued calls, sockets and zero timers).
void runEventLoopPasses(int passes = 3);

// Stands in for the application's delegate to see quit requests arrive: it counts them, calls
// `onQuit` when set, and refuses to quit.
class RefusingDelegate : public platform::ApplicationDelegate {
  public:
    bool applicationOpenFile(const QString&) override { return true; }
    TerminateReply applicationShouldTerminate() override {
        ++asked;
        if (onQuit) onQuit();
        return TerminateCancel;
    }
    int asked = 0;
    std::function<void()> onQuit;
};

}  // namespace testing_support
