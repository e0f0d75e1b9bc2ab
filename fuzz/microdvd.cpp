// The MicroDVDSubtitles reader on arbitrary bytes: loading, lookups, re-decoding and rescaling.

#include "subtitles/formats/microdvd.h"
#include "fuzz_subtitles.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    fuzz_subtitles::exercise(CNMicroDVDSubtitles::formatClass(), data, size);
    return 0;
}
