#pragma once
// The program's log. Every line goes to the system log (identifier "cinelle") and to standard
// error. Lines that begin with "ERROR: " are always written; every other line is a trace line,
// written only while tracing is on (gTracingEnabled, a copy of the "CNEnableTrace" setting kept
// by the application controller). Main thread and worker threads may log.

#include <QString>

#include <atomic>
#include <functional>

// Process-wide copy of the "CNEnableTrace" setting: written on the main thread, read by every
// thread that logs (the subtitle loader, libav's and mpv's callbacks).
extern std::atomic<bool> gTracingEnabled;

namespace platform {

enum class LogLevel { Error, Trace };

// Writes one line as given (a trailing newline is not required). Lines starting "ERROR: " are
// always written, others only while tracing.
void log(const QString& line);

// Writes one line whatever the tracing state (used by the begin/end frames and the launch
// banner, which are only produced while tracing anyway).
void logAlways(const QString& line);

// Seconds of the monotonic clock (CLOCK_MONOTONIC), the time base of the start-up trace lines
// ("... at monotonic 12345.678901"), comparable with the clock of other processes.
double monotonicSeconds();
// `seconds` as those lines write it: six decimals.
QString monotonicText(double seconds);

// Test hook: every written line also goes to the sink while one is installed. Returns the
// previous sink. The sink runs on the logging thread.
using LogSink = std::function<void(const QString& line)>;
LogSink setLogSink(LogSink sink);

// Whether lines also go to the system log (on by default; tests may turn it off).
void setSystemLogEnabled(bool enabled);

// "BEGIN: %s {\n" on construction and "} END: %s\n" on destruction, while tracing, with the
// full operation name such as "-[CNAppController finishLaunching]".
class TraceScope {
  public:
    explicit TraceScope(const char* operation);
    ~TraceScope();
    TraceScope(const TraceScope&) = delete;
    TraceScope& operator=(const TraceScope&) = delete;

  private:
    const char* _operation;
    bool _active;
};

}  // namespace platform

// Convenience: CN_TRACE_SCOPE("-[CNAppController finishLaunching]");
#define CN_TRACE_SCOPE_CAT2(a, b) a##b
#define CN_TRACE_SCOPE_CAT(a, b) CN_TRACE_SCOPE_CAT2(a, b)
#define CN_TRACE_SCOPE(name) ::platform::TraceScope CN_TRACE_SCOPE_CAT(_cnTraceScope, __LINE__)(name)

// A trace line (written only while tracing); the argument is evaluated only then.
#define CN_TRACE(expr)                              \
    do {                                            \
        if (gTracingEnabled) ::platform::log(expr); \
    } while (0)

// An error line; `message` must not repeat the "ERROR: " prefix.
#define CN_ERROR(message) ::platform::log(QStringLiteral("ERROR: ") + (message))
