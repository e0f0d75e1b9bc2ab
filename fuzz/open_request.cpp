// The single-instance request parser on arbitrary bytes: every input is a request, an
// incomplete one or a refusal, and a request read back from its own encoding is the same.

#include "platform/system/open_request.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    using platform::OpenRequestCodec;
    const OpenRequestCodec::Parsed parsed = OpenRequestCodec::parse(
        QByteArray(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size)));
    if (parsed.status != OpenRequestCodec::Status::Complete) return 0;
    const OpenRequestCodec::Parsed again = OpenRequestCodec::parse(OpenRequestCodec::encode(parsed.request));
    if (again.status != OpenRequestCodec::Status::Complete || again.request.urls != parsed.request.urls ||
        again.request.paths.size() != parsed.request.paths.size())
        std::abort();
    return 0;
}
