#pragma once
// The parsed index of a VobSub subtitle set ("movie.idx" beside "movie.sub", or beside
// "movie.rar" holding the data file): the subtitle frame, placement, palette and, per language,
// the subpictures with their start times and byte positions in the data file.
//
// Ownership: an info is shared (std::shared_ptr) by every stream made from the index, by the
// packet decoder while it decodes, and by the picture view; it lives as long as the last of
// them. An archive extracted for it belongs to it and is deleted with it.
//
// Threads: made and parsed on the main thread; afterwards read-only, so any thread may read it,
// except the palette cache, which is internally locked.

#include <QPointF>
#include <QRgb>
#include <QSizeF>
#include <QString>

#include <array>
#include <cstdint>
#include <memory>
#include <mutex>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace platform {
class ExtractedArchive;
}

// One colour of the index: red, green, blue, alpha bytes.
struct CNVobSubColor {
    std::uint8_t red = 0;
    std::uint8_t green = 0;
    std::uint8_t blue = 0;
    std::uint8_t alpha = 0;

    // The colour as one value, red in the highest byte and alpha in the lowest.
    std::uint32_t value() const {
        return (std::uint32_t(red) << 24) | (std::uint32_t(green) << 16) | (std::uint32_t(blue) << 8) | alpha;
    }
    bool operator==(const CNVobSubColor&) const = default;
};

// One subpicture of a language: where its first packet lies and when it starts.
struct CNVobSubPos {
    std::uint64_t _pos = 0;       // byte position in the data file
    std::int64_t _timestamp = 0;  // start in milliseconds, the language's delays applied
    std::int8_t _vobid = -1;      // of the last "Vob/Cell ID:" comment before the entry
    std::int8_t _cellid = -1;
    std::int64_t _celltimestamp = 0;  // PTS of that comment
};

// One language of the index.
class CNVobSubStreamInfo {
  public:
    static CNVobSubStreamInfo indexWithIdx(int idx, const QString& languageID, const QString& languageName,
                                           std::vector<CNVobSubPos> subpos);

    // Substream number in the data file, 0..31 (packets carry 0x20 + index).
    int index() const { return _index; }
    // Two-letter language code as written in the index.
    const QString& languageID() const { return _languageID; }
    // Name for display: the language's name, or the text of an "alt:" line.
    const QString& languageName() const { return _languageName; }
    const std::vector<CNVobSubPos>& subPos() const { return _subPos; }

  private:
    int _index = 0;
    QString _languageID;
    QString _languageName;
    std::vector<CNVobSubPos> _subPos;
};

class CNVobSubInfo {
  public:
    // Parses the index at `path` and locates (or extracts) its data file. Null when the index
    // cannot be read or any of its lines is malformed (an "ERROR: " line names it). An index
    // without languages or without a data file still gives an info.
    static std::shared_ptr<CNVobSubInfo> infoWithFile(const QString& path);
    ~CNVobSubInfo();
    CNVobSubInfo(const CNVobSubInfo&) = delete;
    CNVobSubInfo& operator=(const CNVobSubInfo&) = delete;

    // The path of an index without its extension ("/a/movie.idx" -> "/a/movie"): the data file
    // is that plus ".sub", the archive that plus ".rar".
    static QString pathWithoutExtension(const QString& path);

    // Whether `line` is the header of an index this parser reads: "# VobSub index file, vN (do
    // not modify this line!)" from its first character, with N at most 7 (stored in `version`).
    // The format's content test and the parser share this rule.
    static bool isIndexHeader(std::string_view line, int* version = nullptr);

    // Languages in file order; empty when the index names none.
    const std::vector<CNVobSubStreamInfo>& streams() const { return _streams; }

    QSizeF size() const { return _size; }
    QPointF origin() const { return _origin; }
    float scaleX() const { return _scaleX; }
    float scaleY() const { return _scaleY; }
    float alpha() const { return _alpha; }
    int smooth() const { return _smooth; }
    double fadeIn() const { return _fadeIn; }
    double fadeOut() const { return _fadeOut; }
    bool align() const { return _align; }
    int alignH() const { return _alignH; }  // 0 left, 1 centre, 2 right
    int alignV() const { return _alignV; }  // 0 top, 1 centre, 2 bottom
    bool onlyForced() const { return _onlyForced; }
    int idxInUse() const { return _idxInUse; }
    std::int32_t timeOffset() const { return _timeOffset; }
    int trIdx() const { return _trIdx; }
    bool hasCustomPalette() const { return _hasCustomPalette; }
    const std::array<CNVobSubColor, 16>& originalPalette() const { return _originalPalette; }
    const std::array<CNVobSubColor, 4>& customPalette() const { return _customPalette; }

    // Path of the data file; empty when none was found.
    const QString& subPath() const { return _subPath; }
    // Folder the archive was extracted into, ending in "/"; empty when no archive was used.
    const QString& tempPath() const { return _tempPath; }
    // The extracted archive, for holders that must keep the extracted files alive on their own.
    std::shared_ptr<platform::ExtractedArchive> archive() const { return _archive; }

    // Palette cache of the packet decoder, shared by all languages: the colour table entry that
    // stands for `color` in a decoded picture. A picture shows each colour premultiplied by its
    // alpha in 8 bits (red, green and blue each trunc(component x alpha / 255)); the entry is
    // that premultiplied colour given back in straight alpha exactly as Qt converts it, so an
    // indexed picture converted to a premultiplied format yields the premultiplied bytes, and
    // converted to a straight format the bytes Qt makes of them. Made once per colour.
    // Thread-safe.
    QRgb paletteColor(CNVobSubColor color) const;
    // Number of cached colours.
    std::size_t paletteCacheSize() const;

  private:
    struct ParseState;
    struct KeyLine;
    struct KeyReaders;

    CNVobSubInfo();
    bool _parseIDXFile(const QString& path);
    // Reads one line that is neither the header nor a comment; false when it is malformed.
    bool _parseKeyLine(std::string_view line, ParseState& state);
    QString _locateSubFile(const QString& base);

    QSizeF _size;
    QPointF _origin;
    float _scaleX = 0;
    float _scaleY = 0;
    float _alpha = 0;
    int _smooth = 0;
    double _fadeIn = 0;
    double _fadeOut = 0;
    bool _align = false;
    int _alignH = 0;
    int _alignV = 0;
    bool _onlyForced = false;
    int _idxInUse = 0;
    std::int32_t _timeOffset = 0;
    int _trIdx = 0;
    bool _hasCustomPalette = false;
    std::array<CNVobSubColor, 16> _originalPalette{};
    std::array<CNVobSubColor, 4> _customPalette{};
    std::vector<CNVobSubStreamInfo> _streams;
    mutable std::mutex _palCacheGuard;
    mutable std::unordered_map<std::uint32_t, QRgb> _palCache;
    QString _subPath;
    QString _tempPath;
    std::shared_ptr<platform::ExtractedArchive> _archive;
};
