// The SubRipSubtitles reader on arbitrary bytes: loading, lookups, re-decoding and rescaling.

#include "subtitles/formats/subrip.h"
#include "fuzz_subtitles.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    fuzz_subtitles::exercise(CNSubRipSubtitles::formatClass(), data, size);
    return 0;
}
