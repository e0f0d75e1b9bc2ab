#include "subtitles/sync/speech_sync.h"

#include "platform/audio/speech_detector.h"
#include "platform/core/log.h"
#include "platform/movie/embedded_subtitle_times.h"

namespace {

// The speech takes nearly all of the time; the match the rest.
constexpr double kSpeechPart = 0.95;
// Reading a track's entries from the movie file comes before, and takes about a tenth as long.
constexpr double kTrackPart = 0.1;

}  // namespace

CNSpeechSyncResult CNSynchroniseToSpeech(const QString& moviePath, std::span<const CNTimedInterval> entries,
                                         std::stop_token stop, const std::function<void(double)>& progress,
                                         const CNSpeechMatchOptions& options) {
    using Status = CNSpeechSyncResult::Status;
    CNSpeechSyncResult result;
    const auto speech = platform::SpeechDetector::detect(moviePath, stop, [&](double fraction) {
        if (progress) progress(fraction * kSpeechPart);
    });
    switch (speech.error) {
        case platform::SpeechDetector::Error::None:
            break;
        case platform::SpeechDetector::Error::Cancelled:
            result.status = Status::Cancelled;
            return result;
        case platform::SpeechDetector::Error::Unreadable:
            result.status = Status::Unreadable;
            return result;
        case platform::SpeechDetector::Error::NoSound:
            result.status = Status::NoSound;
            return result;
    }
    result.match = CNMatchSpeech(CNSubtitleSignal(entries), speech.frames, options);
    result.status = result.match.matched ? Status::Matched : Status::NotMatched;
    platform::log(QStringLiteral("Speech sync of %1: offset %2 s, ratio %3, score %4, prominence %5%6")
                      .arg(moviePath)
                      .arg(result.match.offset)
                      .arg(result.match.ratio, 0, 'f', 6)
                      .arg(result.match.score, 0, 'f', 3)
                      .arg(result.match.prominence, 0, 'f', 1)
                      .arg(result.match.matched ? QString() : QStringLiteral(" (no match)")));
    if (progress) progress(1.0);
    return result;
}

CNSpeechSyncResult CNSynchroniseEmbeddedTrackToSpeech(const QString& moviePath, int streamIndex,
                                                      std::stop_token stop,
                                                      const std::function<void(double)>& progress,
                                                      const CNSpeechMatchOptions& options) {
    using Status = CNSpeechSyncResult::Status;
    using Error = platform::EmbeddedSubtitleTimes::Error;
    CNSpeechSyncResult result;
    const auto track =
        platform::EmbeddedSubtitleTimes::read(moviePath, streamIndex, stop, [&](double fraction) {
            if (progress) progress(fraction * kTrackPart);
        });
    if (stop.stop_requested() || track.error == Error::Cancelled) {
        result.status = Status::Cancelled;
        return result;
    }
    if (track.error != Error::None) {
        result.status = track.error == Error::NoTrack ? Status::NoSubtitles : Status::Unreadable;
        return result;
    }
    std::vector<CNTimedInterval> entries;
    entries.reserve(track.entries.size());
    for (const auto& entry : track.entries) entries.push_back({entry.start, entry.end});
    if (entries.empty()) {
        result.status = Status::NoSubtitles;
        return result;
    }
    return CNSynchroniseToSpeech(
        moviePath, entries, stop,
        [&](double fraction) {
            if (progress) progress(kTrackPart + fraction * (1 - kTrackPart));
        },
        options);
}
