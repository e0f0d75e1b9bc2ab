#pragma once
// Helpers shared by the tests.

#include "platform/application.h"
#include "platform/log.h"

#include <QString>
#include <QStringList>
#include <QVariantMap>

#include <functional>
#include <mutex>

namespace platform {
class UserDefaults;
}

namespace testing_support {

// Path of a fixture under tests/data.
QString dataPath(const QString& relative);
// Path of a generated test clip (tests/data/media), made by tools/make-test-media.sh.
QString mediaPath(const QString& name);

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

// Runs the Qt event loop (and the run loop's timers) until `done` answers true or
// `timeoutSeconds` pass. Returns whether `done` became true.
bool waitUntil(const std::function<bool()>& done, double timeoutSeconds);
// Runs the event loop for `seconds`.
void spinFor(double seconds);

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
