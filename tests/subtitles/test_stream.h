#pragma once
// A stream whose entries come from the test itself, threaded or not, optionally handing out
// one entry per release of its gate, so that tests can watch a load in progress.

#include "subtitles/subtitles.h"

#include <atomic>
#include <chrono>
#include <memory>
#include <semaphore>
#include <vector>

namespace subtitles_test {

struct TestEntry {
    int32_t start;
    int32_t end;
    bool forced = false;
};

class TestStream : public CNSubtitles {
  public:
    // What the stream's loads share with the test; it may outlive the stream.
    struct Shared {
        std::vector<TestEntry> entries;
        // With `gated`, a load appends one entry per release of `gate`.
        std::atomic<bool> gated{false};
        std::counting_semaphore<1024> gate{0};
        std::atomic<int> loads{0};
        std::atomic<int> appended{0};  // by every load
        std::atomic<int> ended{0};     // loads that have returned
    };

    TestStream(std::vector<TestEntry> entries, bool threaded, bool onlyForced = false,
               bool frameBased = false)
        : CNSubtitles(QStringLiteral("/nonexistent/test-stream"), CNSubtitlesOwner(1000, 25.0f)),
          _threaded(threaded),
          _onlyForced(onlyForced),
          _frameBased(frameBased) {
        _shared->entries = std::move(entries);
    }

    bool isThreaded() const override { return _threaded; }
    bool onlyForced() const override { return _onlyForced; }
    bool isFrameBased() const override { return _frameBased; }
    const char* className() const override { return "TestStream"; }

    std::shared_ptr<Shared> shared() const { return _shared; }

  private:
    std::shared_ptr<Shared> _shared = std::make_shared<Shared>();

  public:
    std::atomic<bool>& gated = _shared->gated;
    std::counting_semaphore<1024>& gate = _shared->gate;
    std::atomic<int>& loads = _shared->loads;

  protected:
    LoadJob _loadJob() override {
        return [shared = _shared](LoadSink& sink) {
            ++shared->loads;
            int index = 0;
            for (const TestEntry& entry : shared->entries) {
                if (shared->gated) {
                    while (!shared->gate.try_acquire_for(std::chrono::milliseconds(1))) {
                        if (sink.stopRequested()) {
                            ++shared->ended;
                            return;
                        }
                    }
                }
                auto subtitle =
                    CNSubtitle::subtitleWithText(QString::number(index++), entry.start, entry.end);
                subtitle->setForced(entry.forced);
                sink.append(subtitle);
                ++shared->appended;
                if (sink.stopRequested()) break;
            }
            ++shared->ended;
        };
    }

  private:
    bool _threaded;
    bool _onlyForced;
    bool _frameBased;
};

}  // namespace subtitles_test
