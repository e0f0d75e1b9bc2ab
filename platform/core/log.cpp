#include "platform/core/log.h"

#include "platform/core/file_names.h"

#include <QByteArray>

#include <syslog.h>
#include <unistd.h>
#include <chrono>
#include <cstdio>
#include <mutex>

std::atomic<bool> gTracingEnabled{false};

namespace platform {
namespace {

std::mutex& logMutex() {
    static std::mutex m;
    return m;
}

LogSink& sink() {
    static LogSink s;
    return s;
}

bool gSystemLog = true;
bool gSyslogOpened = false;

void writeLine(const QString& text) {
    // A file name's bytes that are not UTF-8 read as U+FFFD, as on the screen.
    const QString line = FileNames::forDisplay(text);
    QByteArray bytes = line.toUtf8();
    while (bytes.endsWith('\n')) bytes.chop(1);
    std::lock_guard<std::mutex> lock(logMutex());
    std::fprintf(stderr, "%s\n", bytes.constData());
    if (gSystemLog && !gSyslogOpened) {
        // Without the system log's socket, syslog() would try to connect again for every line
        // (a socket, a connect and a close each): the lines go to standard error alone then.
        gSystemLog = ::access(_PATH_LOG, W_OK) == 0;
        if (gSystemLog) openlog("cinelle", LOG_PID, LOG_USER);
        gSyslogOpened = true;
    }
    if (gSystemLog) {
        const int priority = bytes.startsWith("ERROR: ")     ? LOG_ERR
                             : bytes.startsWith("WARNING: ") ? LOG_WARNING
                                                             : LOG_DEBUG;
        syslog(priority, "%s", bytes.constData());
    }
    if (sink()) sink()(line);
}

}  // namespace

void log(const QString& line) {
    if (!gTracingEnabled && !line.startsWith(QLatin1String("ERROR: "))) return;
    writeLine(line);
}

void logAlways(const QString& line) {
    writeLine(line);
}

double monotonicSeconds() {
    // steady_clock is CLOCK_MONOTONIC on Linux.
    return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch()).count();
}

QString monotonicText(double seconds) {
    return QString::number(seconds, 'f', 6);
}

LogSink setLogSink(LogSink newSink) {
    std::lock_guard<std::mutex> lock(logMutex());
    LogSink old = std::move(sink());
    sink() = std::move(newSink);
    return old;
}

void setSystemLogEnabled(bool enabled) {
    std::lock_guard<std::mutex> lock(logMutex());
    gSystemLog = enabled;
}

TraceScope::TraceScope(const char* operation) : _operation(operation), _active(gTracingEnabled) {
    if (_active) writeLine(QStringLiteral("BEGIN: %1 {\n").arg(QLatin1String(_operation)));
}

TraceScope::~TraceScope() {
    if (_active) writeLine(QStringLiteral("} END: %1\n").arg(QLatin1String(_operation)));
}

}  // namespace platform
