#pragma once
// Holds every probe of a playlist's prober on its worker until the test opens the gate, so a
// test decides when the later files of a large batch arrive. A probe whose batch is given up
// meanwhile goes on at once (to its real probe, which gives up in turn). Any thread.

#include "platform/movie/movie_engine.h"
#include "platform/movie/movie_prober.h"

#include <chrono>
#include <condition_variable>
#include <mutex>
#include <stop_token>

namespace testing_support {

class ProbeGate {
  public:
    ProbeGate() = default;
    ~ProbeGate() { open(); }
    ProbeGate(const ProbeGate&) = delete;
    ProbeGate& operator=(const ProbeGate&) = delete;

    // GCC 12 sees a use after free in the stop callback that wait(lock, stop, ...) registers
    // and removes (a false alarm of its inliner).
#if defined(__GNUC__) && !defined(__clang__)
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wuse-after-free"
#endif
    // What the playlist probes with (CNPlaylistController::setProbeFunction); the gate outlives it.
    platform::MovieProber::ProbeFunction probeFunction() {
        return [this](const QUrl& url, platform::MovieProbe* probe, std::stop_token stop) {
            {
                std::unique_lock lock(_mutex);
                ++_waiting;
                _opened.wait(lock, stop, [&] { return _open; });  // see the pragma above
            }
            const int error = platform::probeMovie(url, probe, stop);
            std::lock_guard lock(_mutex);
            ++_probed;
            _passed.notify_all();
            return error;
        };
    }
#if defined(__GNUC__) && !defined(__clang__)
#pragma GCC diagnostic pop
#endif
    void open() {
        std::lock_guard lock(_mutex);
        _open = true;
        _opened.notify_all();
    }
    // Blocks the calling thread (its events wait) until `count` probes have passed the gate and
    // probed, at most `seconds`; whether they have.
    bool waitForProbed(int count, double seconds) {
        std::unique_lock lock(_mutex);
        return _passed.wait_for(lock, std::chrono::duration<double>(seconds),
                                [&] { return _probed >= count; });
    }
    // The probes that have come to the gate so far.
    int waiting() {
        std::lock_guard lock(_mutex);
        return _waiting;
    }

  private:
    std::mutex _mutex;
    std::condition_variable_any _opened;
    std::condition_variable_any _passed;
    bool _open = false;
    int _waiting = 0;
    int _probed = 0;
};

}  // namespace testing_support
