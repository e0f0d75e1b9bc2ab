#pragma once
// SpeechDetector: where a movie's sound holds speech, 10 ms frame by 10 ms frame from the
// movie's start. The sound is read from the movie file with a libavformat context of its own
// (not the player's), decoded, mixed down and resampled to 16 kHz mono, and every frame is
// classified by a VoiceActivity. A long movie is cut into parts analysed side by side, each
// on a worker thread with its own context, decoder and detector (each part starts reading a
// second early, so that the detector has settled at its start).
//
// detect() runs on the thread that calls it (never the main thread: it takes about half of the
// movie's plain decoding time, on three workers) and returns when every worker has ended; a stop
// requested through its token ends the reading within a packet, the opening within the
// library's next check.

#include <QString>

#include <cstdint>
#include <functional>
#include <stop_token>
#include <vector>

namespace platform {

class SpeechDetector {
  public:
    enum class Error {
        None,
        Cancelled,
        Unreadable,  // the file cannot be opened or read as a movie
        NoSound,     // no sound track, or none that can be decoded
    };
    struct Result {
        Error error = Error::None;
        // One value per 10 ms of the movie, non-zero where speech is heard.
        std::vector<uint8_t> frames;
    };
    // Called with the part of the work done (0 to 1), from any of the workers, one call at a
    // time; it must not block.
    using Progress = std::function<void(double fraction)>;

    // Each part's context holds the container's whole index (some 25 MiB for two hours of
    // sound in MP4): three parts keep the analysis of a film within 100 MiB at half the
    // decoding time of one.
    static constexpr int kMaxWorkers = 3;
    // Movies shorter than this per worker take fewer workers.
    static constexpr double kLeastPartSeconds = 120;

    static Result detect(const QString& path, std::stop_token stop, const Progress& progress = {},
                         int workers = kMaxWorkers);
};

}  // namespace platform
