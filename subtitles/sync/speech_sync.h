#pragma once
// The synchronisation of a subtitle stream to its movie's speech, from start to end: the
// speech found in the movie's sound (platform::SpeechDetector), the entries' on/off signal,
// and the match between them (CNMatchSpeech). The player's command and cinelle-subtool's
// `sync` both run it. It runs on the calling thread (a worker: it takes seconds), and ends
// soon after `stop` is requested.

#include "subtitles/sync/speech_matcher.h"

#include <QString>

#include <functional>
#include <span>
#include <stop_token>

struct CNSpeechSyncResult {
    enum class Status { Matched, NotMatched, Cancelled, Unreadable, NoSound, NoSubtitles };
    Status status = Status::NotMatched;
    CNSpeechMatch match;  // the best found (also when it is not a match)
};

// `progress` gets the part done, 0 to 1, from any thread, one call at a time.
CNSpeechSyncResult CNSynchroniseToSpeech(const QString& moviePath, std::span<const CNTimedInterval> entries,
                                         std::stop_token stop,
                                         const std::function<void(double)>& progress = {},
                                         const CNSpeechMatchOptions& options = {});

// The same for a subtitle track inside the movie, at container index `streamIndex`: the times
// of its entries are read from the file first (platform::EmbeddedSubtitleTimes, the first
// tenth of the progress). A track without entries gives Status::NoSubtitles, one that cannot
// be read Status::Unreadable.
CNSpeechSyncResult CNSynchroniseEmbeddedTrackToSpeech(const QString& moviePath, int streamIndex,
                                                      std::stop_token stop,
                                                      const std::function<void(double)>& progress = {},
                                                      const CNSpeechMatchOptions& options = {});
