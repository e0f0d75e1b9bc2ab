#pragma once
// EmbeddedSubtitleTimes: when the entries of a subtitle track inside a movie file show, read
// from the file with a libavformat context of its own (not the player's). Only the packets of
// that track are demuxed (the container's other streams are discarded) and nothing is decoded:
// an entry is a packet's time and duration. A packet without a duration lasts until the next
// one, at most kLongestUnknownSeconds; empty packets (the gaps some containers store) are left
// out, and so are the PGS display sets that clear the picture (they end the entry before them).
//
// read() runs on the thread that calls it (never the main thread: it reads the whole file);
// a stop requested through its token ends it within a packet, the opening within the library's
// next check.

#include <QString>

#include <functional>
#include <stop_token>
#include <vector>

namespace platform {

class EmbeddedSubtitleTimes {
  public:
    enum class Error {
        None,
        Cancelled,
        Unreadable,  // the file cannot be opened or read as a movie
        NoTrack,     // the stream index is not a subtitle track of the file
    };
    struct Entry {
        double start = 0;  // seconds from the movie's start (the time its sound is read at)
        double end = 0;
    };
    struct Result {
        Error error = Error::None;
        std::vector<Entry> entries;  // in the order of the file
    };
    // Called with the part of the file read (0 to 1); it must not block.
    using Progress = std::function<void(double fraction)>;

    static constexpr double kLongestUnknownSeconds = 5;

    // The entries of the subtitle stream at container index `streamIndex` of the file at `path`.
    static Result read(const QString& path, int streamIndex, std::stop_token stop,
                       const Progress& progress = {});
};

}  // namespace platform
