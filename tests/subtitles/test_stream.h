#pragma once
// A stream whose entries come from the test itself, threaded or not, optionally handing out
// one entry per release of its gate, so that tests can watch a load in progress.

#include "subtitles/subtitles.h"

#include <atomic>
#include <chrono>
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
    TestStream(std::vector<TestEntry> entries, bool threaded, bool onlyForced = false,
               bool frameBased = false)
        : CNSubtitles(QStringLiteral("/nonexistent/test-stream"), CNSubtitlesOwner(1000, 25.0f)),
          _entries(std::move(entries)),
          _threaded(threaded),
          _onlyForced(onlyForced),
          _frameBased(frameBased) {}
    ~TestStream() override { _stopWorker(); }

    bool isThreaded() const override { return _threaded; }
    bool onlyForced() const override { return _onlyForced; }
    bool isFrameBased() const override { return _frameBased; }
    const char* className() const override { return "TestStream"; }

    // With `gated`, the load appends one entry per release.
    bool gated = false;
    std::counting_semaphore<1024> gate{0};
    std::atomic<int> loads{0};

  protected:
    void _preload() override {
        ++loads;
        int index = 0;
        for (const TestEntry& entry : _entries) {
            if (gated) {
                while (!gate.try_acquire_for(std::chrono::milliseconds(1))) {
                    if (_isAborted()) return;
                }
            }
            auto subtitle = CNSubtitle::subtitleWithText(QString::number(index++), entry.start, entry.end);
            subtitle->setForced(entry.forced);
            _appendSubtitle(subtitle);
            if (_isAborted()) return;
        }
    }

  private:
    std::vector<TestEntry> _entries;
    bool _threaded;
    bool _onlyForced;
    bool _frameBased;
};

}  // namespace subtitles_test
