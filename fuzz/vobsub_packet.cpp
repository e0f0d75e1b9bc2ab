// The VobSub packet reader and decoder on arbitrary data files. The first byte picks the
// language (low five bits) and whether the index's custom colours are on (high bit); the rest
// is the data file, read from position 0.
#include "subtitles/vobsub/vobsub_packet.h"
#include "subtitles/vobsub/vobsub_info.h"

#include "platform/core/log.h"

#include <QBuffer>
#include <QFile>
#include <QTemporaryDir>

#include <cstddef>
#include <cstdint>

namespace {

std::shared_ptr<CNVobSubInfo> makeInfo(const QTemporaryDir& dir, const char* name, const QByteArray& extra) {
    const QString path = dir.filePath(QLatin1String(name));
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly)) return nullptr;
    file.write(
        "# VobSub index file, v7 (do not modify this line!)\n"
        "size: 720x576\n"
        "palette: 000000, f0f0f0, cccccc, 999999, 3333fa, 1111bb, fa3333, bb1111, 33fa33, 11bb11, "
        "fafa33, bbbb11, 33fafa, 11bbbb, fa33fa, bb11bb\n" +
        extra);
    file.close();
    return CNVobSubInfo::infoWithFile(path);
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    platform::setSystemLogEnabled(false);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static QTemporaryDir dir;
    static const auto plain = makeInfo(dir, "plain.idx", {});
    static const auto custom = makeInfo(
        dir, "custom.idx", "custom colors: ON, tridx: 1000, colors: 000000, ffffff, 808080, ff0000\n");
    if (size < 1 || !plain || !custom) return 0;
    QBuffer buffer;
    buffer.setData(reinterpret_cast<const char*>(data) + 1, qsizetype(size - 1));
    buffer.open(QIODevice::ReadOnly);
    CNVobSubPos pos;
    auto packet = CNVobSubPacket::packetWithFile(&buffer, pos, data[0] & 0x1F);
    if (packet) {
        const QImage picture = packet->decodeWithInfo(data[0] & 0x80 ? *custom : *plain);
        if (!picture.isNull() &&
            (picture.width() != packet->rect().width() || picture.height() != packet->rect().height()))
            __builtin_trap();  // the picture and its rectangle must agree
    }
    return 0;
}
