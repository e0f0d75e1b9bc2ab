// cinelle-subtool: the player's subtitle readers on the command line.
//
//   cinelle-subtool probe FILE
//       Prints the format the player picks for FILE as one JSON object:
//       {"format": N, "class": "...", "streams": K}.
//   cinelle-subtool dump FILE [--timescale N] [--fps-index I] [--movie-fps F]
//                            [--encoding NUM|auto] [--stream K] [--png-dir DIR]
//       Loads stream K (default 0) of FILE as the player would for a movie of time scale N
//       (default 1000) and frame rate F (default 23.976), with frame-rate index I (default 0:
//       the movie's rate) and encoding NUM (default auto), and prints one JSON object per line:
//       a header {"format", "title", "streams", "encoding"} (the encoding the texts were read
//       in), then every entry in load order {"start", "end", "text", "rect", "forced"}, times
//       in movie units, the text exactly as the stream holds it (null for a picture). Picture
//       entries add "width", "height" and "sha256" (of their RGBA bytes); with --png-dir each
//       picture is also written there as entry-NNNNNN.png (NNNNNN = its position).
//
// Exit status: 0 on success, 1 when FILE cannot be read or no format reads it, 2 for a usage
// error. The tool never reads or writes the user's settings.

#include "app/keys.h"
#include "app/user_defaults.h"
#include "platform/defaults_store.h"
#include "platform/log.h"
#include "subtitles/string_encodings.h"
#include "subtitles/subtitles.h"

#include <QCoreApplication>
#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImage>

#include <charconv>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

namespace {

const char* const kUsage =
    "usage: cinelle-subtool probe FILE\n"
    "       cinelle-subtool dump FILE [--timescale N] [--fps-index I] [--movie-fps F]\n"
    "                                [--encoding NUM|auto] [--stream K] [--png-dir DIR]\n";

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
        for (char c : utf8) {
            const auto u = static_cast<unsigned char>(c);
            switch (c) {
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
                    if (u < 0x20) {
                        _out.append("\\u00");
                        _out.push_back(kHex[u >> 4]);
                        _out.push_back(kHex[u & 15]);
                    } else {
                        _out.push_back(c);
                    }
            }
        }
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
    long long stream = 0;
    QString pngDir;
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

void writeEntry(JsonWriter& out, const CNSubtitle& subtitle, size_t position, const QString& pngDir) {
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
    const QImage image = subtitle.image();
    if (!image.isNull()) {
        const QImage rgba = image.convertToFormat(QImage::Format_RGBA8888);
        QCryptographicHash hash(QCryptographicHash::Sha256);
        for (int y = 0; y < rgba.height(); ++y) {
            hash.addData(QByteArrayView(reinterpret_cast<const char*>(rgba.constScanLine(y)),
                                        qsizetype(rgba.width()) * 4));
        }
        out.key("width");
        out.integer(rgba.width());
        out.key("height");
        out.integer(rgba.height());
        out.key("sha256");
        out.string(hash.result().toHex());
        if (!pngDir.isEmpty()) {
            const QString name = QStringLiteral("entry-%1.png").arg(position, 6, 10, QLatin1Char('0'));
            if (!rgba.save(QDir(pngDir).filePath(name), "PNG")) {
                std::fprintf(stderr, "cinelle-subtool: cannot write %s\n",
                             QFile::encodeName(name).constData());
            }
        }
    }
    out.raw("}");
    out.endLine();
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
    if (options.stream < 0 || static_cast<size_t>(options.stream) >= streams.size()) {
        return fileError(
            path, QStringLiteral("no stream %1 (the file has %2)").arg(options.stream).arg(streams.size()));
    }
    const auto& stream = streams[static_cast<size_t>(options.stream)];
    stream->preloadWithEncoding(options.encoding, options.fpsIndex);
    stream->waitUntilLoaded();

    JsonWriter out;
    out.raw("{");
    out.key("format", true);
    out.integer(stream->type());
    out.key("title");
    out.string(stream->title());
    out.key("streams");
    out.integer(static_cast<long long>(streams.size()));
    out.key("encoding");
    out.integer(stream->encoding());
    out.raw("}");
    out.endLine();
    const CNSubtitles::SubtitleList entries = stream->subtitles();
    for (size_t i = 0; i < entries.size(); ++i) writeEntry(out, *entries[i], i, options.pngDir);
    return 0;
}

}  // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    platform::setSystemLogEnabled(false);
    // A settings store of the tool's own, with the registered defaults only.
    platform::UserDefaults settings{QString()};
    CNUserDefaults::resetForTesting(&settings);

    if (argc < 3) return usageError();
    const std::string command = argv[1];
    const QString path = QFile::decodeName(argv[2]);
    if (command == "probe") {
        if (argc != 3) return usageError("probe takes one file");
        return probe(path);
    }
    if (command != "dump") return usageError("unknown command");

    DumpOptions options;
    for (int i = 3; i < argc; ++i) {
        const std::string option = argv[i];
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
    settings.setInteger(options.encoding, CNSubtitlesDefaultEncoding);
    settings.setInteger(options.fpsIndex, CNSubtitlesDefaultFPS);
    return dump(path, options);
}
