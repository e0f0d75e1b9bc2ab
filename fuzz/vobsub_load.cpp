// A VobSub language loaded the way the player loads it, on arbitrary data files: the stream's
// loading thread reading the file through its 256 KiB data reader, each subpicture decoded into
// a picture cut from the load's picture store; then the entries dropped with the stream. The
// input is the data file; the index lists a subpicture of the substream of the first pack at
// every pack header in it (up to 500), in file order.
#include "fuzz_subtitles.h"
#include "subtitles/vobsub/vobsub_subtitles.h"

#include <QFile>
#include <QTemporaryDir>

#include <cstddef>
#include <cstdint>

namespace {

bool isPackHeader(const uint8_t* bytes) {
    return bytes[0] == 0 && bytes[1] == 0 && bytes[2] == 1 && bytes[3] == 0xBA;
}

QByteArray indexFor(const uint8_t* data, size_t size) {
    QByteArray index =
        "# VobSub index file, v7 (do not modify this line!)\n"
        "size: 720x576\n"
        "palette: 000000, f0f0f0, cccccc, 999999, 3333fa, 1111bb, fa3333, bb1111, 33fa33, 11bb11, "
        "fafa33, bbbb11, 33fafa, 11bbbb, fa33fa, bb11bb\n";
    int language = 0;
    QByteArray positions;
    int count = 0;
    for (size_t at = 0; at + 4 <= size && count < 500; ++at) {
        if (!isPackHeader(data + at)) continue;
        // The substream byte of a standard first pack names the language.
        if (count == 0 && at + 24 < size && at + 23 + data[at + 22] < size)
            language = data[at + 23 + data[at + 22]] & 0x1F;
        positions += QByteArray("timestamp: 00:00:") + QByteArray::number(10 + count % 50) + ":" +
                     QByteArray::number(count % 1000).rightJustified(3, '0') +
                     ", filepos: " + QByteArray::number(qulonglong(at), 16).rightJustified(9, '0') + "\n";
        ++count;
    }
    index += "id: en, index: " + QByteArray::number(language) + "\n" + positions;
    return index;
}

bool write(const QString& path, const char* bytes, qint64 size) {
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate)) return false;
    const bool ok = file.write(bytes, size) == size;
    file.close();
    return ok;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    fuzz_subtitles::setUp();
    static QTemporaryDir dir;
    static const QString indexPath = dir.filePath(QStringLiteral("load.idx"));
    static const QString dataPath = dir.filePath(QStringLiteral("load.sub"));
    const QByteArray index = indexFor(data, size);
    if (!write(indexPath, index.constData(), index.size()) ||
        !write(dataPath, reinterpret_cast<const char*>(data), qint64(size)))
        return 0;
    const auto streams =
        CNVobSubSubtitles::_subtitlesWithFilePath(indexPath, CNSubtitlesOwner(1000, kCNFallbackFrameRate));
    for (const auto& stream : streams) {
        stream->preloadWithEncoding(kCNAutomaticStringEncoding, 0);
        stream->waitUntilLoaded();
        for (const auto& entry : stream->subtitles()) {
            const QImage picture = entry->image();
            // At full scale a picture is drawn at its own size, in its rectangle.
            if (!picture.isNull() && entry->rect().size() != QSizeF(picture.size())) __builtin_trap();
        }
        stream->subtitleForTime(10500);
        stream->unload();
    }
    return 0;
}
