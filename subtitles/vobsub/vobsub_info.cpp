#include "subtitles/vobsub/vobsub_info.h"

#include "platform/core/file_names.h"
#include "platform/core/log.h"
#include "platform/system/archive.h"
#include "subtitles/scan_pattern.h"
#include "subtitles/string_encodings.h"

#include <QFile>
#include <QFileInfo>
#include <QImage>

#include <algorithm>
#include <array>
#include <cctype>
#include <cmath>
#include <cstring>
#include <limits>
#include <string>

namespace {

const QString kClassName = QStringLiteral("CNVobSubInfo");

// Lines are read in pieces of at most this many bytes, as one call of a 1000-byte line buffer.
constexpr int kPieceSize = 1000;
// Words of ON/OFF values and alignment names hold at most 79 characters ("%79s").

// Values of one match: numbers in conversion order (hexadecimal ones as their bit patterns),
// words in their own order (views into the matched line).
struct Scanned {
    std::array<std::int64_t, 16> numbers{};
    std::array<std::string_view, 2> words;
};

// Matches `pattern` (CNScanPattern's directives) against `input` and sorts the values read
// into numbers and words; the count of values read before the first mismatch.
int scan(std::string_view input, std::string_view pattern, Scanned& out) {
    CNScanValue values[16];
    const int count = CNScanPattern(input, pattern, values, int(std::size(values)));
    const CNScanFormat format(pattern);
    int value = 0;
    std::size_t number = 0;
    std::size_t word = 0;
    for (int i = 0; i < format.size() && value < count; ++i) {
        switch (format.op(i).kind) {
            case CNScanFormat::Kind::Decimal:
            case CNScanFormat::Kind::Hex:
                if (number < out.numbers.size()) out.numbers[number++] = values[value].number;
                ++value;
                break;
            case CNScanFormat::Kind::Word:
                if (word < out.words.size()) out.words[word++] = values[value].word();
                ++value;
                break;
            case CNScanFormat::Kind::Count:
                ++value;  // stored, not counted
                break;
            default:
                break;
        }
    }
    return count;
}

// `text` from `offset` on; empty past its end.
std::string_view after(std::string_view text, std::size_t offset) {
    return offset < text.size() ? text.substr(offset) : std::string_view();
}

// ON/OFF words are compared case-insensitively on their first characters.
bool wordIs(std::string_view word, const char* literal, std::size_t length) {
    // As strncasecmp on the word as a C string: its end counts as a NUL character.
    for (std::size_t i = 0; i < length; ++i) {
        const char w = i < word.size() ? word[i] : '\0';
        if (std::tolower(static_cast<unsigned char>(w)) !=
            std::tolower(static_cast<unsigned char>(literal[i])))
            return false;
        if (w == '\0') return true;
    }
    return true;
}

// Times are summed in 64 bits, held in the 64-bit range (the values read are 32-bit, so only a
// long chain of delays could reach its ends).
std::int64_t saturatedSum(std::int64_t a, std::int64_t b) {
    std::int64_t sum = 0;
    if (__builtin_add_overflow(a, b, &sum))
        return b > 0 ? std::numeric_limits<std::int64_t>::max() : std::numeric_limits<std::int64_t>::min();
    return sum;
}

// A millisecond value in the signed 32-bit range, clamped as the text formats clamp their times.
std::int32_t clamp32(std::int64_t value) {
    return std::int32_t(std::clamp<std::int64_t>(value, std::numeric_limits<std::int32_t>::min(),
                                                 std::numeric_limits<std::int32_t>::max()));
}

// "[spaces][sign]h:m:s:ms" after a key: the count of values read, and the signed total in
// milliseconds (or, with one value, that value with its sign).
int readSignedTime(std::string_view value, std::int64_t& total) {
    std::size_t i = 0;
    while (i < value.size() && CNIsScanSpace(value[i])) ++i;
    std::int64_t sign = 1;
    if (i < value.size() && (value[i] == '-' || value[i] == '+')) sign = value[i++] == '-' ? -1 : 1;
    Scanned s;
    const int n = scan(after(value, i), "%d:%d:%d:%d", s);
    if (n == 4)
        total = sign * (s.numbers[0] * 3600000 + s.numbers[1] * 60000 + s.numbers[2] * 1000 + s.numbers[3]);
    else if (n == 1)
        total = sign * s.numbers[0];
    else
        total = 0;
    return n;
}

CNVobSubColor colorFromValue(std::int64_t value) {
    const auto v = std::uint32_t(value);
    return CNVobSubColor{std::uint8_t(v >> 16), std::uint8_t(v >> 8), std::uint8_t(v), std::uint8_t(v >> 24)};
}

// The data file in an extracted folder: a file with the extension "sub" (any case), the one
// named like the archive when there are several, else the first by name.
QString findSubFile(const QString& folder, const QString& preferredBaseName) {
    // Listed and tested by their bytes: the folder is named like the archive, whose name may
    // not be UTF-8 (the QFileInfo of each is for its name's parts only).
    QStringList names = platform::FileNames::entries(folder);
    std::sort(names.begin(), names.end());
    QString first;
    for (const QString& name : names) {
        const QFileInfo file(folder + name);
        if (file.suffix().compare(QLatin1String("sub"), Qt::CaseInsensitive) != 0 ||
            !platform::FileNames::isFile(file.filePath(), true))
            continue;
        if (file.completeBaseName().compare(preferredBaseName, Qt::CaseInsensitive) == 0)
            return file.filePath();
        if (first.isEmpty()) first = file.filePath();
    }
    return first;
}

}  // namespace

// State of one parse, across its lines.
struct CNVobSubInfo::ParseState {
    int version = 0;
    std::vector<CNVobSubStreamInfo> languages;
    std::vector<CNVobSubPos> positions;
    int languageIndex = -1;
    QString languageID;
    QString languageName;
    std::int8_t vobid = -1;
    std::int8_t cellid = -1;
    std::int64_t pts = 0;
    std::int64_t delay = 0;  // milliseconds, summed in 64 bits

    void completeLanguage() {
        if (languageIndex >= 0)
            languages.push_back(CNVobSubStreamInfo::indexWithIdx(languageIndex, languageID, languageName,
                                                                 std::move(positions)));
        positions.clear();
    }
};

CNVobSubStreamInfo CNVobSubStreamInfo::indexWithIdx(int idx, const QString& languageID,
                                                    const QString& languageName,
                                                    std::vector<CNVobSubPos> subpos) {
    CNVobSubStreamInfo info;
    info._index = idx;
    info._languageID = languageID;
    info._languageName = languageName;
    info._subPos = std::move(subpos);
    return info;
}

CNVobSubInfo::CNVobSubInfo() = default;
CNVobSubInfo::~CNVobSubInfo() = default;

std::shared_ptr<CNVobSubInfo> CNVobSubInfo::infoWithFile(const QString& path) {
    std::shared_ptr<CNVobSubInfo> info(new CNVobSubInfo);
    const bool ok = info->_parseIDXFile(path);
    info->_subPath = info->_locateSubFile(pathWithoutExtension(path));
    if (!ok) return nullptr;
    return info;
}

QString CNVobSubInfo::pathWithoutExtension(const QString& path) {
    const qsizetype slash = path.lastIndexOf(QLatin1Char('/'));
    const qsizetype dot = path.lastIndexOf(QLatin1Char('.'));
    return dot > slash + 1 ? path.left(dot) : path;
}

bool CNVobSubInfo::isIndexHeader(std::string_view line, int* version) {
    Scanned s;
    const bool matched = scan(line, "# VobSub index file, v%d (do not modify this line!)", s) >= 1;
    if (version) *version = int(s.numbers[0]);
    return matched && s.numbers[0] <= 7;
}

bool CNVobSubInfo::_parseIDXFile(const QString& path) {
    // Keys without a line keep the values a full player shows with: 100% scale and alpha, and
    // 50 ms fades. (Zero would make every picture invisible.)
    _scaleX = _scaleY = 1.0f;
    _alpha = 1.0f;
    _fadeIn = _fadeOut = 0.05;

    QFile file;
    if (!platform::FileNames::openForReading(&file, path)) {
        CN_ERROR(QStringLiteral("%1: Unable to open index file \"%2\" for parsing.")
                     .arg(kClassName, platform::FileNames::forDisplay(path)));
        return false;
    }
    const QString fileName = QFileInfo(path).fileName();
    CN_TRACE(QStringLiteral("%1: Start parsing \"%2\"").arg(kClassName, fileName));

    ParseState state;
    state.positions.reserve(1000);
    bool ok = true;
    bool headerSeen = false;
    char buffer[kPieceSize];
    for (;;) {
        const qint64 got = file.readLine(buffer, sizeof buffer);
        if (got <= 0) break;
        // The piece is a C string: it ends at its first NUL byte.
        const std::string_view piece(buffer, strnlen(buffer, std::size_t(got)));
        std::size_t start = 0;
        while (start < piece.size() && CNIsScanSpace(piece[start])) ++start;
        if (start == piece.size()) continue;
        const std::string_view line = piece.substr(start);

        bool lineOk = true;
        if (!headerSeen) {
            headerSeen = true;
            lineOk = isIndexHeader(line, &state.version);
        } else if (line.front() == '#') {
            constexpr std::string_view key = "Vob/Cell ID:";
            const std::size_t at = line.find(key);
            if (at != std::string_view::npos) {
                Scanned s;
                const int n = scan(after(line, at + key.size()), "%d, %d (PTS: %lld)", s);
                if (n >= 1) state.vobid = std::int8_t(s.numbers[0]);
                if (n >= 2) state.cellid = std::int8_t(s.numbers[1]);
                if (n >= 3) state.pts = s.numbers[2];
            }
        } else {
            lineOk = _parseKeyLine(line, state);
        }
        if (!lineOk) {
            CN_ERROR(QStringLiteral("%1: Error parsing line: \"%2\".")
                         .arg(kClassName, QString::fromUtf8(piece.data(), qsizetype(piece.size()))));
            ok = false;
            break;
        }
    }
    file.close();
    state.completeLanguage();
    if (ok && !state.languages.empty()) _streams = std::move(state.languages);
    CN_TRACE(QStringLiteral("%1: End parsing \"%2\", %3 streams found.")
                 .arg(kClassName, fileName)
                 .arg(ok ? _streams.size() : state.languages.size()));
    return ok;
}

// One key line being read: the whole line, and its value (what follows the key).
struct CNVobSubInfo::KeyLine {
    std::string_view line;
    std::size_t valueAt;
    std::string_view value;
};

// The readers of the keys, one per key: each sets what its line says and answers whether the
// line is well formed.
struct CNVobSubInfo::KeyReaders {
    static bool size(CNVobSubInfo& info, const KeyLine& k, ParseState&) {
        Scanned s;
        if (scan(k.value, "%dx%d", s) < 2) return false;
        info._size = QSizeF(double(s.numbers[0]), double(s.numbers[1]));
        return true;
    }

    static bool origin(CNVobSubInfo& info, const KeyLine& k, ParseState&) {
        Scanned s;
        if (scan(k.value, "%d,%d", s) < 2) return false;
        info._origin = QPointF(double(s.numbers[0]), double(s.numbers[1]));
        return true;
    }

    // One percentage for both axes up to version 4, two from version 5 on.
    static bool scale(CNVobSubInfo& info, const KeyLine& k, ParseState& state) {
        Scanned s;
        if (state.version <= 4) {
            if (scan(k.value, "%d%%", s) < 1) return false;
            info._scaleX = info._scaleY = float(s.numbers[0]) / 100.0f;
            return true;
        }
        if (scan(k.value, "%d%%,%d%%", s) < 2) return false;
        info._scaleX = float(s.numbers[0]) / 100.0f;
        info._scaleY = float(s.numbers[1]) / 100.0f;
        return true;
    }

    static bool alpha(CNVobSubInfo& info, const KeyLine& k, ParseState&) {
        Scanned s;
        if (scan(k.value, "%d", s) < 1) return false;
        info._alpha = float(s.numbers[0]) / 100.0f;
        return true;
    }

    static bool smooth(CNVobSubInfo& info, const KeyLine& k, ParseState&) {
        Scanned s;
        if (scan(k.value, "%79s", s) < 1) return false;
        const std::string_view w = s.words[0];
        if (wordIs(w, "OLD", 3) || wordIs(w, "2", 1))
            info._smooth = 2;
        else if (wordIs(w, "ON", 2) || wordIs(w, "1", 1))
            info._smooth = 1;
        else if (wordIs(w, "OFF", 3) || wordIs(w, "0", 1))
            info._smooth = 0;
        else
            return false;
        return true;
    }

    // Milliseconds.
    static bool fades(CNVobSubInfo& info, const KeyLine& k, ParseState&) {
        Scanned s;
        if (scan(k.value, "%d,%d", s) < 2) return false;
        info._fadeIn = double(s.numbers[0]) / 1000.0;
        info._fadeOut = double(s.numbers[1]) / 1000.0;
        return true;
    }

    // "ON at LEFT TOP", or "OFF".
    static bool align(CNVobSubInfo& info, const KeyLine& k, ParseState&) {
        Scanned s;
        scan(k.value, "%79s", s);
        const std::string_view w = s.words[0];
        if (wordIs(w, "OFF", 3) || wordIs(w, "0", 1)) {
            info._align = false;
            return true;
        }
        if (!wordIs(w, "ON", 2) && !wordIs(w, "1", 1)) return false;
        info._align = true;
        const std::size_t at = k.value.find("at");
        if (at == std::string_view::npos) return false;
        Scanned words;
        if (scan(after(k.value, at + 3), "%79s %79s", words) < 2) return false;
        return alignment(words.words[0], {"LEFT", "CENTER", "RIGHT"}, info._alignH) &&
               alignment(words.words[1], {"TOP", "CENTER", "BOTTOM"}, info._alignV);
    }

    // The position of `word` among `names` (0, 1, 2) in `*place`; false for another word.
    static bool alignment(std::string_view word, std::array<std::string_view, 3> names, int& place) {
        for (int i = 0; i < 3; ++i) {
            const std::string_view name = names[std::size_t(i)];
            if (wordIs(word, name.data(), name.size())) {
                place = i;
                return true;
            }
        }
        return false;
    }

    // Never an error.
    static bool timeOffset(CNVobSubInfo& info, const KeyLine& k, ParseState&) {
        std::int64_t total = 0;
        const int n = readSignedTime(k.value, total);
        info._timeOffset = (n == 1 || n == 4) ? clamp32(total) : 0;
        return true;
    }

    static bool forcedSubs(CNVobSubInfo& info, const KeyLine& k, ParseState&) {
        Scanned s;
        if (scan(k.value, "%79s", s) < 1) return false;
        return onOff(s.words[0], info._onlyForced);
    }

    // ON/OFF (or 1/0) in `*value`; false for another word.
    static bool onOff(std::string_view word, bool& value) {
        if (wordIs(word, "ON", 2) || wordIs(word, "1", 1))
            value = true;
        else if (wordIs(word, "OFF", 3) || wordIs(word, "0", 1))
            value = false;
        else
            return false;
        return true;
    }

    static bool languageInUse(CNVobSubInfo& info, const KeyLine& k, ParseState&) {
        Scanned s;
        if (scan(k.value, "%d", s) < 1) return false;
        info._idxInUse = int(s.numbers[0]);
        return true;
    }

    // 16 colours.
    static bool palette(CNVobSubInfo& info, const KeyLine& k, ParseState&) {
        Scanned s;
        if (scan(k.value, "%x,%x,%x,%x,%x,%x,%x,%x,%x,%x,%x,%x,%x,%x,%x,%x", s) < 16) return false;
        for (int i = 0; i < 16; ++i)
            info._originalPalette[std::size_t(i)] = colorFromValue(s.numbers[std::size_t(i)]);
        return true;
    }

    // "ON, tridx: 1000, colors: c0, c1, c2, c3".
    static bool customColors(CNVobSubInfo& info, const KeyLine& k, ParseState&) {
        Scanned s;
        scan(k.value, "%79s", s);
        if (!onOff(s.words[0], info._hasCustomPalette)) return false;
        constexpr std::string_view tridxKey = "tridx:";
        const std::size_t tridxAt = k.value.find(tridxKey);
        if (tridxAt == std::string_view::npos) return false;
        Scanned t;
        if (scan(after(k.value, tridxAt + tridxKey.size()), "%x", t) < 1) return false;
        constexpr std::string_view colorsKey = "colors:";
        const std::size_t colorsAt = k.value.find(colorsKey, tridxAt + tridxKey.size());
        if (colorsAt == std::string_view::npos) return false;
        Scanned c;
        if (scan(after(k.value, colorsAt + colorsKey.size()), "%x,%x,%x,%x", c) < 4) return false;
        // Four hexadecimal digits, each 0 or 1; the leftmost is colour 0.
        const std::int64_t bits = t.numbers[0];
        info._trIdx = ((bits & 0x1000) ? 1 : 0) + ((bits & 0x100) ? 2 : 0) + ((bits & 0x10) ? 4 : 0) +
                      ((bits & 0x1) ? 8 : 0);
        for (int i = 0; i < 4; ++i) {
            CNVobSubColor color = colorFromValue(c.numbers[std::size_t(i)]);
            color.alpha = (info._trIdx & (1 << i)) ? 0 : 255;
            info._customPalette[std::size_t(i)] = color;
        }
        return true;
    }

    // "id: en, index: 0": a new language.
    static bool id(CNVobSubInfo&, const KeyLine& k, ParseState& state) {
        // The code is the two characters one after the key (normally after a space).
        const std::string_view code = after(k.line, k.valueAt + 1).substr(0, 2);
        constexpr std::string_view indexKey = "index:";
        const std::size_t indexAt = k.line.find(indexKey);
        if (indexAt == std::string_view::npos) return false;
        Scanned s;
        if (scan(after(k.line, indexAt + indexKey.size()), "%d", s) < 1) return false;
        if (s.numbers[0] < 0 || s.numbers[0] > 31) return false;
        state.completeLanguage();
        state.languageIndex = int(s.numbers[0]);
        state.languageID = QString::fromUtf8(code.data(), qsizetype(code.size()));
        state.languageName = CNLocalizedNameForLanguageID(state.languageID);
        state.delay = 0;
        return true;
    }

    // The language's name for display.
    static bool alt(CNVobSubInfo&, const KeyLine& k, ParseState& state) {
        if (state.languageIndex < 0) return false;
        state.languageName = QString::fromUtf8(k.value.data(), qsizetype(k.value.size())).trimmed();
        return true;
    }

    // Delays add up within a language.
    static bool delay(CNVobSubInfo&, const KeyLine& k, ParseState& state) {
        if (state.languageIndex < 0) return false;
        std::int64_t total = 0;
        if (readSignedTime(k.value, total) < 4) return false;
        state.delay = saturatedSum(state.delay, total);
        return true;
    }

    // "timestamp: 00:00:01:234, filepos: 000000000": a subpicture of the language.
    static bool timestamp(CNVobSubInfo&, const KeyLine& k, ParseState& state) {
        if (state.languageIndex < 0) return false;
        std::int64_t total = 0;
        if (readSignedTime(k.value, total) < 4) return false;
        constexpr std::string_view fileposKey = "filepos:";
        const std::size_t fileposAt = k.line.find(fileposKey);
        if (fileposAt == std::string_view::npos) return false;
        Scanned s;
        if (scan(after(k.line, fileposAt + fileposKey.size()), "%llX", s) < 1) return false;
        std::int64_t t = saturatedSum(total, state.delay);
        // A negative delay never moves a subpicture before the one it follows; the ones after it
        // keep their distances.
        if (state.delay < 0 && !state.positions.empty() && state.positions.back()._timestamp > t) {
            const std::int64_t last = state.positions.back()._timestamp;
            state.delay = saturatedSum(state.delay, last - t);
            t = last;
        }
        CNVobSubPos pos;
        pos._pos = std::uint64_t(s.numbers[0]);
        pos._timestamp = t;
        pos._vobid = state.vobid;
        pos._cellid = state.cellid;
        pos._celltimestamp = state.pts;
        state.positions.push_back(pos);
        return true;
    }
};

bool CNVobSubInfo::_parseKeyLine(std::string_view line, ParseState& state) {
    using Reader = bool (*)(CNVobSubInfo&, const KeyLine&, ParseState&);
    // The first key found anywhere in the line, in this order, picks its reader.
    static constexpr std::pair<std::string_view, Reader> kKeys[] = {
        {"size:", &KeyReaders::size},
        {"org:", &KeyReaders::origin},
        {"scale:", &KeyReaders::scale},
        {"alpha:", &KeyReaders::alpha},
        {"smooth:", &KeyReaders::smooth},
        {"fadein/out:", &KeyReaders::fades},
        {"align:", &KeyReaders::align},
        {"time offset:", &KeyReaders::timeOffset},
        {"forced subs:", &KeyReaders::forcedSubs},
        {"langidx:", &KeyReaders::languageInUse},
        {"palette:", &KeyReaders::palette},
        {"custom colors:", &KeyReaders::customColors},
        {"id:", &KeyReaders::id},
        {"alt:", &KeyReaders::alt},
        {"delay:", &KeyReaders::delay},
        {"timestamp:", &KeyReaders::timestamp},
    };
    for (const auto& [key, reader] : kKeys) {
        const std::size_t keyAt = line.find(key);
        if (keyAt == std::string_view::npos) continue;
        const std::size_t valueAt = keyAt + key.size();
        return reader(*this, KeyLine{line, valueAt, after(line, valueAt)}, state);
    }
    return false;
}

QString CNVobSubInfo::_locateSubFile(const QString& base) {
    CN_TRACE(QStringLiteral("%1: Locating VobSub data file.").arg(kClassName));
    QString subPath;
    const QString archivePath = base + QLatin1String(".rar");
    if (platform::FileNames::isFile(archivePath)) {
        CN_TRACE(QStringLiteral("%1: Processing \"%2\"").arg(kClassName, QFileInfo(archivePath).fileName()));
        const QString folderName = QFileInfo(base).fileName();
        _archive = platform::ExtractedArchive::extractRar(archivePath, folderName);
        if (_archive) {
            _tempPath = _archive->folderPath() + QLatin1Char('/');
            subPath = findSubFile(_tempPath, folderName);
            if (subPath.isEmpty()) {
                CN_ERROR(QStringLiteral("%1: Unable to find SUB file at %2").arg(kClassName, _tempPath));
                // Nothing in it is of use: the extracted files go now rather than with the info.
                _archive.reset();
                _tempPath.clear();
            }
        } else {
            CN_ERROR(QStringLiteral("%1: Unable to find SUB file at %2").arg(kClassName, archivePath));
        }
    }
    if (subPath.isEmpty() && platform::FileNames::isFile(base + QLatin1String(".sub")))
        subPath = base + QLatin1String(".sub");
    CN_TRACE(QStringLiteral("%1: VobSub data file \"%2\"").arg(kClassName, QFileInfo(subPath).fileName()));
    return subPath;
}

QRgb CNVobSubInfo::paletteColor(CNVobSubColor color) const {
    const std::uint32_t key = color.value();
    {
        std::lock_guard<std::mutex> lock(_palCacheGuard);
        auto found = _palCache.find(key);
        if (found != _palCache.end()) return found->second;
    }
    // Qt's own conversion gives the straight colour, so that converting the picture back to a
    // premultiplied format is exact and to a straight one matches Qt's for premultiplied data.
    const std::uint8_t a = color.alpha;
    QImage premultiplied(1, 1, QImage::Format_RGBA8888_Premultiplied);
    // (Qt's inline rule, a close match, should that conversion fail.)
    QRgb entry = qUnpremultiply(qRgba(color.red * a / 255, color.green * a / 255, color.blue * a / 255, a));
    if (!premultiplied.isNull()) {
        uchar* p = premultiplied.scanLine(0);
        p[0] = std::uint8_t(color.red * a / 255);
        p[1] = std::uint8_t(color.green * a / 255);
        p[2] = std::uint8_t(color.blue * a / 255);
        p[3] = a;
        const QImage straight = premultiplied.convertToFormat(QImage::Format_RGBA8888);
        if (!straight.isNull()) {
            const uchar* q = straight.constScanLine(0);
            entry = qRgba(q[0], q[1], q[2], q[3]);
        }
    }
    std::lock_guard<std::mutex> lock(_palCacheGuard);
    _palCache.emplace(key, entry);
    return entry;
}

std::size_t CNVobSubInfo::paletteCacheSize() const {
    std::lock_guard<std::mutex> lock(_palCacheGuard);
    return _palCache.size();
}
