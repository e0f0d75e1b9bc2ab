#pragma once
// Shared by the subtitle tests: a private settings store per test, loading fixtures through
// the registry, and entries as plain values for table comparisons.

#include "settings/keys.h"
#include "settings/user_defaults.h"
#include "platform/core/defaults_store.h"
#include "subtitles/subtitles.h"
#include "support/test_support.h"

#include <gtest/gtest.h>

#include <memory>
#include <ostream>
#include <vector>

namespace subtitles_test {

struct Entry {
    int32_t start;
    int32_t end;
    QString text;
    bool operator==(const Entry& other) const {
        return start == other.start && end == other.end && text == other.text &&
               text.isNull() == other.text.isNull();
    }
};

inline std::ostream& operator<<(std::ostream& out, const Entry& entry) {
    return out << "{" << entry.start << ", " << entry.end << ", \""
               << entry.text.toUtf8().replace("\r", "\\r").replace("\n", "\\n").constData() << "\"}";
}

inline std::vector<Entry> entriesOf(const CNSubtitles& stream) {
    std::vector<Entry> entries;
    for (const auto& subtitle : stream.subtitles())
        entries.push_back({subtitle->start(), subtitle->end(), subtitle->text()});
    return entries;
}

// Waits until the loading thread has appended `n` entries (bounded by the deadline).
inline bool waitForCount(const CNSubtitles& stream, size_t n) {
    return testing_support::waitUntil([&] { return stream.count() >= n; }, testing_support::kEventDeadline);
}

inline QString fixture(const char* name) {
    return testing_support::dataPath(QStringLiteral("subtitles/") + name);
}

// Each test gets its own in-memory settings with the registered defaults.
class SubtitlesTest : public ::testing::Test {
  protected:
    void SetUp() override {
        _defaults = std::make_unique<platform::UserDefaults>(QString());
        CNUserDefaults::resetForTesting(_defaults.get());
        CNUserDefaults::standardUserDefaults();
    }
    void TearDown() override { CNUserDefaults::resetForTesting(nullptr); }

    platform::UserDefaults* defaults() { return _defaults.get(); }

    // The first stream the registry makes for a fixture, loaded with the settings.
    std::shared_ptr<CNSubtitles> load(const char* name, int32_t fpsIndex = 3,
                                      CNSubtitlesOwner owner = CNSubtitlesOwner(1000, 25.0f)) {
        defaults()->setInteger(fpsIndex, CNSubtitlesDefaultFPS);
        auto streams = CNSubtitles::subtitlesWithFilePath(fixture(name), owner);
        if (streams.empty()) return nullptr;
        streams.front()->preload();
        return streams.front();
    }

  private:
    std::unique_ptr<platform::UserDefaults> _defaults;
};

}  // namespace subtitles_test
