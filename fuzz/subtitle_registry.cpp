// The registry's content tests, encoding detection and byte-order marks on arbitrary bytes.

#include "fuzz_subtitles.h"
#include "subtitles/subtitle_file.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    fuzz_subtitles::setUp();
    if (size == 0) return 0;
    const QByteArray bytes(reinterpret_cast<const char*>(data + 1), static_cast<qsizetype>(size - 1));
    const uint32_t encoding = fuzz_subtitles::encodingFor(data[0]);
    for (const CNSubtitlesClass* format : CNSubtitles::_clusterList()) {
        if (!format) continue;
        // A fresh file for each format, so whatever one test reads leaves the next unaffected.
        CNSubtitleFile file(bytes, encoding);
        format->isContentValid(file);
    }
    KTStringEncodings::detectStringEncoding(bytes.constData(), static_cast<size_t>(bytes.size()));
    // Reads to the end with automatic detection, whatever encoding the first byte chose; the
    // pieces are dropped, since only the decoding is exercised.
    CNSubtitleFile file(bytes, kCNAutomaticStringEncoding);
    std::string_view piece;
    while (file.readPiece(&piece)) {
    }
    return 0;
}
