#pragma once
// Helpers shared by the tests.

#include "platform/log.h"

#include <QString>
#include <QStringList>

#include <functional>
#include <mutex>

namespace testing_support {

// Path of a fixture under tests/data.
QString dataPath(const QString& relative);
// Path of a generated test clip (tests/data/media), made by tools/make-test-media.sh.
QString mediaPath(const QString& name);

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

}  // namespace testing_support
