#include "subtitles/scan_pattern.h"

int CNScanPattern(std::string_view input, std::string_view pattern, CNScanValue* values, int capacity) {
    const CNScanFormat format(pattern);
    cn_scan::State state{input, 0, 0, 0, values, capacity};
    for (int i = 0; i < format.size(); ++i) {
        const CNScanFormat::Op op = format.op(i);
        if (!cn_scan::step(state, op.kind, op.longs, op.literal, op.width)) break;
    }
    return state.count;
}
