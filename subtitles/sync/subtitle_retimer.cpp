#include "subtitles/sync/subtitle_retimer.h"

#include <QRegularExpression>
#include <QString>

#include <algorithm>
#include <cmath>
#include <span>

namespace {

using Format = CNSubtitleRetimer::Format;

// How a format writes a time.
enum class Clock { Milliseconds, Centiseconds, Frames, Seconds };

// One format's timing line: the pattern (its groups: text before, start, text between, end,
// the end group may be empty), what a time looks like.
struct Timing {
    Format format;
    const char* pattern;
    Clock clock;
    char separator;  // before the fraction (SubRip ',' and WebVTT '.')
};

// In the order they are tried: a file of one format has no lines of those after it.
const Timing kTimings[] = {
    {Format::ASS,
     R"(^((?:Dialogue|Comment):\s*[^,]*,)(\d+:\d{2}:\d{2}[.:]\d{2})(,)(\d+:\d{2}:\d{2}[.:]\d{2}))",
     Clock::Centiseconds, '.'},
    {Format::SubRip, R"(^(\s*)(\d+:\d{1,2}:\d{1,2},\d{1,3})(\s*-->\s*)(\d+:\d{1,2}:\d{1,2}[,.]\d{1,3}))",
     Clock::Milliseconds, ','},
    {Format::WebVTT, R"(^(\s*)((?:\d+:)?\d{2}:\d{2}\.\d{3})(\s+-->\s+)((?:\d+:)?\d{2}:\d{2}\.\d{3}))",
     Clock::Milliseconds, '.'},
    {Format::MicroDVD, R"(^(\s*\{)(\d+)(\}\{)(\d*)(?=\}))", Clock::Frames, 0},
    {Format::TMPlayer, R"(^(\s*)(\d{1,2}:\d{2}:\d{2})(?=[:=])()())", Clock::Seconds, 0},
};

// "h:mm:ss.fff" or "mm:ss.fff" (any fraction separator) in seconds.
double parseClock(const QString& text) {
    const QStringList parts = text.split(QRegularExpression(QStringLiteral("[:.,]")));
    const bool fraction =
        text.contains(QLatin1Char(',')) || text.contains(QLatin1Char('.')) || (parts.size() == 4);
    double seconds = 0;
    const int whole = static_cast<int>(parts.size()) - (fraction ? 1 : 0);
    for (int i = 0; i < whole; ++i) seconds = seconds * 60 + parts[i].toDouble();
    if (fraction) {
        const QString digits = parts.back();
        seconds += digits.toDouble() / std::pow(10.0, static_cast<double>(digits.size()));
    }
    return seconds;
}

QString formatClock(double seconds, const Timing& timing, bool shortHours, double frameRate) {
    seconds = std::max(seconds, 0.0);
    if (timing.clock == Clock::Frames) return QString::number(std::llround(seconds * frameRate));
    const int64_t units = timing.clock == Clock::Milliseconds   ? std::llround(seconds * 1000)
                          : timing.clock == Clock::Centiseconds ? std::llround(seconds * 100)
                                                                : std::llround(seconds);
    const int64_t perSecond = timing.clock == Clock::Milliseconds   ? 1000
                              : timing.clock == Clock::Centiseconds ? 100
                                                                    : 1;
    const int64_t whole = units / perSecond;
    const int64_t hours = whole / 3600;
    QString text =
        shortHours ? QString::number(hours) : QStringLiteral("%1").arg(hours, 2, 10, QLatin1Char('0'));
    text += QStringLiteral(":%1:%2")
                .arg(whole / 60 % 60, 2, 10, QLatin1Char('0'))
                .arg(whole % 60, 2, 10, QLatin1Char('0'));
    if (perSecond > 1) {
        text += QLatin1Char(timing.separator);
        text += QStringLiteral("%1").arg(units % perSecond, perSecond == 1000 ? 3 : 2, 10, QLatin1Char('0'));
    }
    return text;
}

}  // namespace

// A timing line: where its times are in the text, and their values.
struct CNSubtitleRetimer::Line {
    qsizetype startAt = 0, startLength = 0, endAt = 0, endLength = 0;  // in the text; end length 0: none
    double start = 0;
    double end = -1;  // -1: none
    bool shortHours = false;
};

CNSubtitleRetimer::CNSubtitleRetimer(const QByteArray& text, double frameRate)
    : _text(text), _frameRate(frameRate > 0 ? frameRate : 24000.0 / 1001.0) {
    const QString latin = QString::fromLatin1(text);
    for (const Timing& timing : kTimings) {
        const QRegularExpression pattern(QString::fromLatin1(timing.pattern),
                                         QRegularExpression::MultilineOption);
        if (pattern.match(latin).hasMatch()) {
            _format = timing.format;
            break;
        }
    }
}

std::vector<CNSubtitleRetimer::Line> CNSubtitleRetimer::lines() const {
    std::vector<Line> lines;
    const auto timing = std::find_if(std::begin(kTimings), std::end(kTimings),
                                     [this](const Timing& t) { return t.format == _format; });
    if (timing == std::end(kTimings)) return lines;
    // Latin-1 keeps one character per byte: positions in it are positions in the text.
    const QString latin = QString::fromLatin1(_text);
    const QRegularExpression pattern(QString::fromLatin1(timing->pattern),
                                     QRegularExpression::MultilineOption);
    for (auto it = pattern.globalMatch(latin); it.hasNext();) {
        const QRegularExpressionMatch m = it.next();
        Line line;
        line.startAt = m.capturedStart(2);
        line.startLength = m.capturedLength(2);
        line.shortHours = timing->clock == Clock::Centiseconds;
        if (timing->clock == Clock::Frames) {
            // "{1}{1}23.976": the frame rate some files give on their first line.
            if (m.captured(2) == u"1" && m.captured(4) == u"1" &&
                latin.mid(m.capturedEnd(4) + 1, 1).contains(QRegularExpression(QStringLiteral("[0-9]"))))
                continue;
            line.start = m.captured(2).toDouble() / _frameRate;
            if (m.capturedLength(4) > 0) line.end = m.captured(4).toDouble() / _frameRate;
        } else {
            line.start = parseClock(m.captured(2));
            if (m.capturedLength(4) > 0) line.end = parseClock(m.captured(4));
        }
        line.endAt = m.capturedStart(4);
        line.endLength = m.capturedLength(4);
        lines.push_back(line);
    }
    return lines;
}

std::vector<CNTimedInterval> CNSubtitleRetimer::entries() const {
    // An entry without an end lasts until the next one starts, at most this long.
    constexpr double kLongestOpenEntry = 5;
    const std::vector<Line> timed = lines();
    std::vector<CNTimedInterval> result;
    for (size_t i = 0; i < timed.size(); ++i) {
        double end = timed[i].end;
        if (end < 0) {
            end = timed[i].start + kLongestOpenEntry;
            if (i + 1 < timed.size() && timed[i + 1].start > timed[i].start)
                end = std::min(end, timed[i + 1].start);
        }
        result.push_back({timed[i].start, end});
    }
    return result;
}

QByteArray CNSubtitleRetimer::retimed(double ratio, double offset) const {
    const auto timing = std::find_if(std::begin(kTimings), std::end(kTimings),
                                     [this](const Timing& t) { return t.format == _format; });
    if (timing == std::end(kTimings)) return _text;
    QByteArray out;
    out.reserve(_text.size() + _text.size() / 16);
    qsizetype copied = 0;
    const auto replace = [&](qsizetype at, qsizetype length, double seconds, bool shortHours) {
        out.append(_text.constData() + copied, at - copied);
        out.append(formatClock(seconds * ratio + offset, *timing, shortHours, _frameRate).toLatin1());
        copied = at + length;
    };
    for (const Line& line : lines()) {
        replace(line.startAt, line.startLength, line.start, line.shortHours);
        if (line.endLength > 0) replace(line.endAt, line.endLength, line.end, line.shortHours);
    }
    out.append(_text.constData() + copied, _text.size() - copied);
    return out;
}
