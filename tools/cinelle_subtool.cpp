// cinelle-subtool: the player's subtitle readers on the command line.
//
//   cinelle-subtool probe FILE
//       Prints the format the player picks for FILE as one JSON object:
//       {"format": N, "class": "...", "streams": K}.
//   cinelle-subtool dump FILE [--timescale N] [--fps-index I] [--movie-fps F]
//                            [--encoding NUM|auto] [--stream K] [--png-dir DIR] [--no-digest]
//       Loads the streams of FILE (only stream K with --stream; a text file has one, a VobSub
//       index one per language) as the player would for a movie of time scale N (default
//       1000) and frame rate F (default 23.976), with frame-rate index I (default 0: the
//       movie's rate) and encoding NUM (default auto), and prints one JSON object per line.
//       For each stream: a header {"format", "title", "streams", "encoding"} (the encoding the
//       texts were read in; a picture stream gives {"format", "title", "streams", "stream",
//       "language"} instead: its position and language code), then every entry in load order
//       {"start", "end", "text", "rect", "forced"}, times in movie units, the text exactly as
//       the stream holds it (null for a picture), the rectangle [x, y, width, height] in the
//       picture's frame (origin bottom left). Picture entries add "width", "height" and
//       "sha256" (of their RGBA bytes, not premultiplied, row after row); with --png-dir each
//       picture is also written there as entry-K-NNNNNN.png (K = the stream's position,
//       NNNNNN = the entry's). With --no-digest the pictures are loaded (decoded) all the same
//       but not hashed: picture entries give "width" and "height" only, so that the loading's
//       cost can be timed apart from the hashing's (it excludes --png-dir).
//
//   cinelle-subtool sync MOVIE SUBTITLE [--write OUT]
//       Finds the subtitles' timing from the movie's speech (tools/subtool/sync_command.h):
//       one JSON line {"offset", "ratio", "score", "matched"}; the corrected time of an entry
//       is time x ratio + offset (seconds). --write writes the re-timed file to OUT. Exit
//       status 0 when matched, 3 when not.
//
//   cinelle-subtool --help
//       Prints the usage on standard output.
//
// Exit status: 0 on success, 1 when FILE cannot be read (also when a stream's load cannot read
// its file, for instance one over 256 MiB) or no format reads it, 2 for a usage error. The
// tool never reads or writes the user's settings.

#include "settings/keys.h"
#include "settings/user_defaults.h"
#include "platform/core/defaults_store.h"
#include "platform/core/log.h"
#include "platform/digest/sha256_lanes.h"
#include "subtitles/string_encodings.h"
#include "subtitles/subtitles.h"
#include "subtitles/vobsub/vobsub_subtitles.h"
#include "subtool/sync_command.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QThread>

#if defined(CINELLE_SIMD_X86)
#include <immintrin.h>
#endif

#include <algorithm>
#include <array>
#include <charconv>
#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <deque>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace {

const char* const kUsage =
    "usage: cinelle-subtool probe FILE\n"
    "       cinelle-subtool dump FILE [--timescale N] [--fps-index I] [--movie-fps F]\n"
    "                                [--encoding NUM|auto] [--stream K] [--png-dir DIR]\n"
    "                                [--no-digest]\n"
    "       cinelle-subtool sync MOVIE SUBTITLE [--write OUT]\n"
    "       cinelle-subtool --help\n";

int usageError(const char* message = nullptr) {
    if (message) std::fprintf(stderr, "cinelle-subtool: %s\n", message);
    std::fputs(kUsage, stderr);
    return 2;
}

int fileError(const QString& path, const QString& message) {
    std::fprintf(stderr, "cinelle-subtool: %s: %s\n", QFile::encodeName(path).constData(),
                 message.toUtf8().constData());
    return 1;
}

// Output lines are collected and written in large blocks.
class JsonWriter {
  public:
    ~JsonWriter() { flush(); }
    void raw(const char* text) { _out.append(text); }
    void raw(const std::string& text) { _out.append(text); }
    void key(const char* name, bool first = false) {
        if (!first) _out.append(", ");
        string(std::string_view(name));
        _out.append(": ");
    }
    void integer(long long value) {
        char digits[24];
        auto result = std::to_chars(digits, digits + sizeof digits, value);
        _out.append(digits, static_cast<size_t>(result.ptr - digits));
    }
    void number(float value) {
        char digits[32];
        auto result = std::to_chars(digits, digits + sizeof digits, value);
        _out.append(digits, static_cast<size_t>(result.ptr - digits));
    }
    void boolean(bool value) { _out.append(value ? "true" : "false"); }
    void string(const QString& text) { string(text.toUtf8()); }
    void string(const QByteArray& utf8) {
        string(std::string_view(utf8.constData(), static_cast<size_t>(utf8.size())));
    }
    void string(std::string_view utf8) {
        static const char* const kHex = "0123456789abcdef";
        _out.push_back('"');
        size_t plain = 0;  // start of the run of characters copied as they are
        for (size_t i = 0; i < utf8.size(); ++i) {
            const auto u = static_cast<unsigned char>(utf8[i]);
            if (u >= 0x20 && u != '"' && u != '\\') continue;
            _out.append(utf8.data() + plain, i - plain);
            plain = i + 1;
            switch (u) {
                case '"':
                    _out.append("\\\"");
                    break;
                case '\\':
                    _out.append("\\\\");
                    break;
                case '\n':
                    _out.append("\\n");
                    break;
                case '\r':
                    _out.append("\\r");
                    break;
                case '\t':
                    _out.append("\\t");
                    break;
                case '\b':
                    _out.append("\\b");
                    break;
                case '\f':
                    _out.append("\\f");
                    break;
                default:
                    _out.append("\\u00");
                    _out.push_back(kHex[u >> 4]);
                    _out.push_back(kHex[u & 15]);
            }
        }
        _out.append(utf8.data() + plain, utf8.size() - plain);
        _out.push_back('"');
    }
    void endLine() {
        _out.push_back('\n');
        if (_out.size() > (1 << 20)) flush();
    }
    void flush() {
        if (!_out.empty()) std::fwrite(_out.data(), 1, _out.size(), stdout);
        _out.clear();
    }

  private:
    std::string _out;
};

bool parseInteger(const char* text, long long* value) {
    char* end = nullptr;
    errno = 0;
    const long long v = std::strtoll(text, &end, 0);
    if (errno != 0 || end == text || *end != '\0') return false;
    *value = v;
    return true;
}

struct DumpOptions {
    int32_t timeScale = 1000;
    int32_t fpsIndex = 0;
    float movieFps = kCNFallbackFrameRate;
    uint32_t encoding = kCNAutomaticStringEncoding;
    long long stream = -1;  // every stream
    QString pngDir;
    bool digest = true;  // hash every picture
};

// Checks that the file is there and readable, with a message when it is not.
bool checkReadable(const QString& path, QString* message) {
    const QFileInfo info(path);
    if (!info.exists()) {
        *message = QStringLiteral("no such file");
        return false;
    }
    if (!info.isFile()) {
        *message = QStringLiteral("not a regular file");
        return false;
    }
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        *message = QStringLiteral("cannot read: %1").arg(file.errorString());
        return false;
    }
    return true;
}

int probe(const QString& path) {
    QString message;
    if (!checkReadable(path, &message)) return fileError(path, message);
    const auto streams =
        CNSubtitles::subtitlesWithFilePath(path, CNSubtitlesOwner(1000, kCNFallbackFrameRate));
    if (streams.empty()) return fileError(path, QStringLiteral("no subtitle format reads this file"));
    JsonWriter out;
    out.raw("{");
    out.key("format", true);
    out.integer(streams.front()->type());
    out.key("class");
    out.string(std::string_view(streams.front()->className()));
    out.key("streams");
    out.integer(static_cast<long long>(streams.size()));
    out.raw("}");
    out.endLine();
    return 0;
}

// What the dump prints of a picture, and the PNG file written for it.
struct PictureFacts {
    int width = 0;
    int height = 0;
    QByteArray sha256;   // hexadecimal; empty when not hashed
    bool sized = false;  // width and height are known (the picture was not hashed)
    QString pngName;     // empty unless a PNG was asked for
    bool pngFailed = false;
};

// Writes the colours `table[index]` (4 bytes each) of the `count` indexes at `from` to `to`.
void expandIndexesOneByOne(const uchar* from, size_t count, const uint32_t* table, uint8_t* to) {
    for (size_t k = 0; k < count; ++k) {
        const uint32_t colour = table[from[k]];
        std::memcpy(to + 4 * k, &colour, 4);
    }
}

#if defined(CINELLE_SIMD_X86)
// The same with the vector unit, for indexes below 16 (all a subtitle picture has): sixteen
// pixels take one table permutation. Pieces with a larger index go one by one.
__attribute__((target("avx512f"))) void expandIndexesBy16(const uchar* from, size_t count,
                                                          const uint32_t* table, uint8_t* to) {
    const __m512i low = _mm512_loadu_si512(table);
    size_t k = 0;
    for (; k + 16 <= count; k += 16) {
        uint64_t first, second;
        std::memcpy(&first, from + k, 8);
        std::memcpy(&second, from + k + 8, 8);
        if (((first | second) & 0xF0F0F0F0F0F0F0F0u) != 0) {
            expandIndexesOneByOne(from + k, 16, table, to + 4 * k);
            continue;
        }
        // (The zero-masking forms: GCC 12 takes the others' undefined pass-through values for
        // uninitialised ones.)
        const __m512i indexes =
            _mm512_maskz_cvtepu8_epi32(0xFFFF, _mm_loadu_si128(reinterpret_cast<const __m128i*>(from + k)));
        _mm512_storeu_si512(to + 4 * k, _mm512_maskz_permutexvar_epi32(0xFFFF, indexes, low));
    }
    expandIndexesOneByOne(from + k, count - k, table, to + 4 * k);
}

// Eight pixels at a time, for indexes below 8.
__attribute__((target("avx2"))) void expandIndexesBy8(const uchar* from, size_t count, const uint32_t* table,
                                                      uint8_t* to) {
    const __m256i low = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(table));
    size_t k = 0;
    for (; k + 8 <= count; k += 8) {
        uint64_t eight;
        std::memcpy(&eight, from + k, 8);
        if ((eight & 0xF8F8F8F8F8F8F8F8u) != 0) {
            expandIndexesOneByOne(from + k, 8, table, to + 4 * k);
            continue;
        }
        const __m256i indexes =
            _mm256_cvtepu8_epi32(_mm_loadl_epi64(reinterpret_cast<const __m128i*>(from + k)));
        _mm256_storeu_si256(reinterpret_cast<__m256i*>(to + 4 * k),
                            _mm256_permutevar8x32_epi32(low, indexes));
    }
    expandIndexesOneByOne(from + k, count - k, table, to + 4 * k);
}

#endif  // CINELLE_SIMD_X86

// The widest of them the processor runs (one by one on other processors).
void expandIndexes(const uchar* from, size_t count, const uint32_t* table, uint8_t* to) {
#if defined(CINELLE_SIMD_X86)
    static const auto expand = __builtin_cpu_supports("avx512f") ? expandIndexesBy16
                               : __builtin_cpu_supports("avx2")  ? expandIndexesBy8
                                                                 : expandIndexesOneByOne;
#else
    static const auto expand = expandIndexesOneByOne;
#endif
    expand(from, count, table, to);
}

// The RGBA bytes of a picture (not premultiplied, row after row) handed to the hasher a piece
// at a time, without a full-size copy: an indexed picture is expanded through the colours Qt
// gives its 256 indexes; other pictures are converted whole first.
class RgbaReader {
  public:
    explicit RgbaReader(const QImage& image) {
        if (image.format() != QImage::Format_Indexed8) {
            _image = image.convertToFormat(QImage::Format_RGBA8888);
            return;
        }
        QImage indexes(256, 1, QImage::Format_Indexed8);
        if (indexes.isNull()) return;
        indexes.setColorTable(image.colorTable());
        for (int i = 0; i < 256; ++i) indexes.scanLine(0)[i] = uchar(i);
        const QImage colours = indexes.convertToFormat(QImage::Format_RGBA8888);
        if (colours.isNull()) return;
        std::memcpy(_colours.data(), colours.constScanLine(0), sizeof _colours);
        _image = image;
        _indexed = true;
    }

    // False when the picture could not be converted.
    bool ok() const { return !_image.isNull(); }

    size_t operator()(uint8_t* out, size_t capacity) {
        const size_t width = size_t(_image.width());
        size_t written = 0;
        while (_y < _image.height() && capacity - written >= 4) {
            const size_t count = std::min(width - _x, (capacity - written) / 4);
            uint8_t* const to = out + written;
            if (_indexed) {
                expandIndexes(_image.constScanLine(_y) + _x, count, _colours.data(), to);
            } else {
                std::memcpy(to, _image.constScanLine(_y) + 4 * _x, 4 * count);
            }
            written += 4 * count;
            _x += count;
            if (_x == width) {
                _x = 0;
                ++_y;
            }
        }
        return written;
    }

  private:
    QImage _image;
    bool _indexed = false;
    std::array<uint32_t, 256> _colours{};
    int _y = 0;
    size_t _x = 0;
};

// Works out the facts of a picture stream's entries while the stream loads: their hashes,
// many side by side on each of a few threads, and their PNG files. A feeder thread hands over
// the entries as they appear; the results keep the entries' order.
class PictureFactsPool {
  public:
    PictureFactsPool(const CNSubtitles& stream, size_t streamNumber, const QString& pngDir)
        : _stream(stream), _streamNumber(streamNumber), _pngDir(pngDir) {
        // The loading thread decodes a picture in about the time one of these threads hashes
        // it (the hasher runs many at once): a second one shortens the wait at the end where
        // a core is free for it. PNG compression costs far more, and gets every core.
        const int cores = std::max(QThread::idealThreadCount(), 1);
        const int threads = pngDir.isEmpty() ? std::clamp(cores - 1, 1, 2) : cores;
        for (int i = 0; i < threads; ++i) _threads.emplace_back([this] { work(); });
        _feeder = std::thread([this] { feed(); });
    }

    ~PictureFactsPool() {
        if (_feeder.joinable()) finish({});
    }
    // (The stream must be loading or loaded when the pool is made: the feeder ends with the
    // load.)
    PictureFactsPool(const PictureFactsPool&) = delete;
    PictureFactsPool& operator=(const PictureFactsPool&) = delete;

    // Once the stream has loaded: the facts of every entry of `entries` (the whole list).
    const std::deque<PictureFacts>& finish(const CNSubtitles::SubtitleList& entries) {
        _feeder.join();  // it ends with the load
        {
            std::lock_guard<std::mutex> lock(_mutex);
            add(entries, _entries.size());
            _closed = true;
        }
        _wake.notify_all();
        for (std::thread& thread : _threads) thread.join();
        return _facts;
    }

  private:
    // Adds the entries of `list` from position `from` on (under the lock).
    void add(const CNSubtitles::SubtitleList& list, size_t from) {
        for (size_t i = from; i < list.size(); ++i) {
            _entries.push_back(list[i]);
            _facts.emplace_back();
        }
    }

    // Hands over the entries as the stream appends them: it sleeps until the stream has a
    // batch of new ones, takes only those (the loading thread needs the stream's lock for each
    // entry), and ends with the load.
    void feed() {
        // About what the loading thread decodes while the hashers take a run of pictures.
        constexpr size_t kBatch = 32;
        size_t known = 0;
        while (_stream.waitForSubtitles(known, kBatch)) {
            const CNSubtitles::SubtitleList more = _stream.subtitles(known);
            known += more.size();
            {
                std::lock_guard<std::mutex> lock(_mutex);
                add(more, 0);
            }
            _wake.notify_all();
        }
    }

    // Takes the next entry with a picture: its hash's message, its size and its PNG file.
    bool next(platform::Sha256Lanes::Message& message) {
        for (;;) {
            std::unique_lock<std::mutex> lock(_mutex);
            if (_next >= _entries.size()) return false;
            const size_t index = _next++;
            const std::shared_ptr<CNSubtitle> entry = _entries[index];
            PictureFacts& facts = _facts[index];  // elements of a deque stay where they are
            lock.unlock();
            const QImage image = entry->image();
            if (image.isNull()) continue;
            RgbaReader reader(image);
            if (!reader.ok()) continue;
            facts.width = image.width();
            facts.height = image.height();
            if (!_pngDir.isEmpty()) {
                facts.pngName =
                    QStringLiteral("entry-%1-%2.png").arg(_streamNumber).arg(index, 6, 10, QLatin1Char('0'));
                const QImage rgba = image.convertToFormat(QImage::Format_RGBA8888);
                facts.pngFailed = rgba.isNull() || !rgba.save(QDir(_pngDir).filePath(facts.pngName), "PNG");
            }
            message.read = std::move(reader);
            message.tag = index;
            return true;
        }
    }

    void work() {
        platform::Sha256Lanes hasher;
        const size_t batch = size_t(hasher.lanes());
        for (;;) {
            {
                // A run starts with a message for every lane, or with the last ones.
                std::unique_lock<std::mutex> lock(_mutex);
                _wake.wait(lock, [&] { return _entries.size() - _next >= batch || _closed; });
                if (_next >= _entries.size()) return;
            }
            hasher.run([this](platform::Sha256Lanes::Message& message) { return next(message); },
                       [this](size_t index, const QByteArray& digest) {
                           std::lock_guard<std::mutex> lock(_mutex);  // the feeder may be adding
                           _facts[index].sha256 = digest.toHex();
                       });
        }
    }

    const CNSubtitles& _stream;
    const size_t _streamNumber;
    const QString _pngDir;
    std::mutex _mutex;
    std::condition_variable _wake;
    std::vector<std::shared_ptr<CNSubtitle>> _entries;
    std::deque<PictureFacts> _facts;
    size_t _next = 0;
    bool _closed = false;  // every entry has been handed over
    std::vector<std::thread> _threads;
    std::thread _feeder;
};

void writeEntry(JsonWriter& out, const CNSubtitle& subtitle, const PictureFacts* picture) {
    out.raw("{");
    out.key("start", true);
    out.integer(subtitle.start());
    out.key("end");
    out.integer(subtitle.end());
    out.key("text");
    if (subtitle.text().isNull()) {
        out.raw("null");
    } else {
        out.string(subtitle.text());
    }
    const QRectF rect = subtitle.rect();
    out.key("rect");
    out.raw("[");
    out.number(static_cast<float>(rect.x()));
    out.raw(", ");
    out.number(static_cast<float>(rect.y()));
    out.raw(", ");
    out.number(static_cast<float>(rect.width()));
    out.raw(", ");
    out.number(static_cast<float>(rect.height()));
    out.raw("]");
    out.key("forced");
    out.boolean(subtitle.forced());
    if (picture && (picture->sized || !picture->sha256.isEmpty())) {
        out.key("width");
        out.integer(picture->width);
        out.key("height");
        out.integer(picture->height);
    }
    if (picture && !picture->sha256.isEmpty()) {
        out.key("sha256");
        out.string(picture->sha256);
        if (picture->pngFailed) {
            std::fprintf(stderr, "cinelle-subtool: cannot write %s\n",
                         QFile::encodeName(picture->pngName).constData());
        }
    }
    out.raw("}");
    out.endLine();
}

void writeHeader(JsonWriter& out, const CNSubtitles& stream, size_t streamCount) {
    out.raw("{");
    out.key("format", true);
    out.integer(stream.type());
    out.key("title");
    out.string(stream.title());
    out.key("streams");
    out.integer(static_cast<long long>(streamCount));
    if (const auto* picture = dynamic_cast<const CNVobSubSubtitles*>(&stream)) {
        out.key("stream");
        out.integer(picture->streamIndex());
        out.key("language");
        const CNVobSubStreamInfo* language = picture->streamInfo();
        out.string(language ? language->languageID() : QString());
    } else {
        out.key("encoding");
        out.integer(stream.encoding());
    }
    out.raw("}");
    out.endLine();
}

// The sizes of the loaded pictures of `entries`, not hashed.
std::deque<PictureFacts> pictureSizes(const CNSubtitles::SubtitleList& entries) {
    std::deque<PictureFacts> facts(entries.size());
    for (size_t i = 0; i < entries.size(); ++i) {
        if (!entries[i]->hasImage()) continue;
        const QSize size = entries[i]->pixelSize();
        facts[i].width = size.width();
        facts[i].height = size.height();
        facts[i].sized = true;
    }
    return facts;
}

int dump(const QString& path, const DumpOptions& options) {
    QString message;
    if (!checkReadable(path, &message)) return fileError(path, message);
    if (!options.pngDir.isEmpty() && !QDir().mkpath(options.pngDir)) {
        return fileError(options.pngDir, QStringLiteral("cannot create the folder"));
    }
    const auto streams =
        CNSubtitles::subtitlesWithFilePath(path, CNSubtitlesOwner(options.timeScale, options.movieFps));
    if (streams.empty()) return fileError(path, QStringLiteral("no subtitle format reads this file"));
    if (options.stream >= 0 && static_cast<size_t>(options.stream) >= streams.size()) {
        return fileError(
            path, QStringLiteral("no stream %1 (the file has %2)").arg(options.stream).arg(streams.size()));
    }
    size_t first = 0;
    size_t last = streams.size();
    if (options.stream >= 0) {
        first = static_cast<size_t>(options.stream);
        last = first + 1;
    }
    JsonWriter out;
    bool failed = false;
    for (size_t k = first; k < last; ++k) {
        CNSubtitles& stream = *streams[k];
        stream.preloadWithEncoding(options.encoding, options.fpsIndex);
        const bool hashed = stream.isImageBased() && options.digest;
        std::unique_ptr<PictureFactsPool> pool;
        if (hashed) pool = std::make_unique<PictureFactsPool>(stream, k, options.pngDir);
        stream.waitUntilLoaded();
        // A stream whose file could not be read is printed (its header), and the run fails.
        failed = failed || stream.loadFailed();
        writeHeader(out, stream, streams.size());
        const CNSubtitles::SubtitleList entries = stream.subtitles();
        std::deque<PictureFacts> sizes;
        if (stream.isImageBased() && !hashed) sizes = pictureSizes(entries);
        const std::deque<PictureFacts>* facts = pool            ? &pool->finish(entries)
                                                : sizes.empty() ? nullptr
                                                                : &sizes;
        for (size_t i = 0; i < entries.size(); ++i)
            writeEntry(out, *entries[i], facts ? &(*facts)[i] : nullptr);
        // Only one picture stream is kept loaded at a time, as in the player.
        if (stream.isImageBased()) stream.unload();
    }
    return failed ? 1 : 0;
}

}  // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    platform::setSystemLogEnabled(false);
    // A settings store of the tool's own, with the registered defaults only.
    platform::UserDefaults settings{QString()};
    CNUserDefaults::resetForTesting(&settings);

    if (argc == 2 && (std::strcmp(argv[1], "--help") == 0 || std::strcmp(argv[1], "-h") == 0)) {
        std::fputs(kUsage, stdout);
        return 0;
    }
    if (argc < 3) return usageError();
    const std::string command = argv[1];
    const QString path = QFile::decodeName(argv[2]);
    if (command == "probe") {
        if (argc != 3) return usageError("probe takes one file");
        return probe(path);
    }
    if (command == "sync") {
        if (argc == 4) return runSyncCommand(path, QFile::decodeName(argv[3]), QString());
        if (argc == 6 && std::strcmp(argv[4], "--write") == 0)
            return runSyncCommand(path, QFile::decodeName(argv[3]), QFile::decodeName(argv[5]));
        return usageError("sync takes a movie, a subtitle file and an optional --write OUT");
    }
    if (command != "dump") return usageError("unknown command");

    DumpOptions options;
    for (int i = 3; i < argc; ++i) {
        const std::string option = argv[i];
        if (option == "--no-digest") {
            options.digest = false;
            continue;
        }
        if (i + 1 >= argc) return usageError("an option lacks its value");
        const char* value = argv[++i];
        long long number = 0;
        if (option == "--timescale") {
            if (!parseInteger(value, &number) || number <= 0 || number > 1000000000)
                return usageError("bad --timescale");
            options.timeScale = static_cast<int32_t>(number);
        } else if (option == "--fps-index") {
            if (!parseInteger(value, &number) || number < INT32_MIN || number > INT32_MAX) {
                return usageError("bad --fps-index");
            }
            options.fpsIndex = static_cast<int32_t>(number);
        } else if (option == "--movie-fps") {
            char* end = nullptr;
            const float fps = std::strtof(value, &end);
            if (end == value || *end != '\0' || !(fps > 0) || fps > 1e6f)
                return usageError("bad --movie-fps");
            options.movieFps = fps;
        } else if (option == "--encoding") {
            if (std::strcmp(value, "auto") == 0) {
                options.encoding = kCNAutomaticStringEncoding;
            } else if (parseInteger(value, &number) && number >= 0 && number <= 0xFFFFFFFFLL) {
                options.encoding = static_cast<uint32_t>(number);
                if (!KTStringEncodings::charsetOfStringEncoding(options.encoding)) {
                    return usageError("--encoding: no converter for that encoding number");
                }
            } else {
                return usageError("bad --encoding");
            }
        } else if (option == "--stream") {
            if (!parseInteger(value, &number) || number < 0) return usageError("bad --stream");
            options.stream = number;
        } else if (option == "--png-dir") {
            options.pngDir = QFile::decodeName(value);
        } else {
            return usageError("unknown option");
        }
    }
    if (!options.digest && !options.pngDir.isEmpty()) return usageError("--no-digest excludes --png-dir");
    settings.setInteger(options.encoding, CNSubtitlesDefaultEncoding);
    settings.setInteger(options.fpsIndex, CNSubtitlesDefaultFPS);
    return dump(path, options);
}
