// The VobSub index parser on arbitrary index files. Every malformed input logs one "ERROR: "
// line on standard error: run with -close_fd_mask=2 to keep the output readable.
#include "subtitles/vobsub/vobsub_info.h"

#include "platform/core/log.h"

#include <QFile>
#include <QTemporaryDir>

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    platform::setSystemLogEnabled(false);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static QTemporaryDir dir;
    static const QString path = dir.filePath(QStringLiteral("fuzz.idx"));
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate)) return 0;
    file.write(reinterpret_cast<const char*>(data), qint64(size));
    file.close();
    const auto info = CNVobSubInfo::infoWithFile(path);
    if (info) {
        // Touch what the streams will read.
        std::size_t positions = 0;
        for (const CNVobSubStreamInfo& stream : info->streams()) positions += stream.subPos().size();
        (void)positions;
    }
    return 0;
}
