// The TMPlayerSubtitles reader on arbitrary bytes: loading, lookups, re-decoding and rescaling.

#include "subtitles/formats/tmplayer.h"
#include "fuzz_subtitles.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    fuzz_subtitles::exercise(CNTMPlayerSubtitles::formatClass(), data, size);
    return 0;
}
