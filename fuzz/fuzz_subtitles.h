#pragma once
// Shared by the subtitle fuzz targets: settings of their own, and the encoding the first input
// byte picks (the rest of the input is the file's content).

#include "settings/user_defaults.h"
#include "platform/core/defaults_store.h"
#include "platform/core/log.h"
#include "subtitles/string_encodings.h"
#include "subtitles/subtitles.h"

#include <QByteArray>

#include <cstddef>
#include <cstdint>

namespace fuzz_subtitles {

inline void setUp() {
    static const bool done = [] {
        platform::setSystemLogEnabled(false);
        static platform::UserDefaults defaults{QString()};
        CNUserDefaults::resetForTesting(&defaults);
        CNUserDefaults::standardUserDefaults();
        return true;
    }();
    (void)done;
}

inline uint32_t encodingFor(uint8_t selector) {
    static constexpr uint32_t kEncodings[] = {
        kCNUTF8StringEncoding,
        kCNWindowsCP1252StringEncoding,
        kCNWindowsCP1251StringEncoding,
        kCNAutomaticStringEncoding,
        kCNUTF16LittleEndianStringEncoding,
        kCNUnicodeStringEncoding,
        kCNShiftJISStringEncoding,
        21 /* ISO-2022-JP */,
        kCNUTF32StringEncoding,
        0x80000A03u /* Big5 */,
    };
    return kEncodings[selector % (sizeof kEncodings / sizeof kEncodings[0])];
}

// Loads the input as a file of `format`, then looks it up, re-decodes and rescales it.
inline void exercise(const CNSubtitlesClass& format, const uint8_t* data, size_t size) {
    setUp();
    if (size == 0) return;
    const uint32_t encoding = encodingFor(data[0]);
    const QByteArray bytes(reinterpret_cast<const char*>(data + 1), static_cast<qsizetype>(size - 1));
    auto stream = format.newStream(QStringLiteral("/nonexistent/fuzz"), CNSubtitlesOwner(90000, 29.97f));
    stream->loadFromData(bytes, encoding, data[0] % 7);
    for (int32_t t : {-1, 0, 1000, 500000, 2147483647, -2147483647 - 1, 40000, 0}) stream->subtitleForTime(t);
    stream->setFrameRate((data[0] >> 4) % 7);
    stream->setEncoding(encodingFor(static_cast<uint8_t>(data[0] + 1)));
    volatile qsizetype characters = 0;
    for (const auto& subtitle : stream->subtitles()) characters = characters + subtitle->text().size();
    stream->unload();
}

}  // namespace fuzz_subtitles
