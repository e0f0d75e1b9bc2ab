#pragma once
// CNSubtitles: one subtitle stream (the abstract base of the format classes) and the format
// registry that turns a subtitle file into streams.
//
// A stream holds its timed entries (CNSubtitle), loads them from its file on demand and says
// which entry is on screen at a movie time through a cached, incremental search. Times are in
// the owning movie's time-scale units. Movies own their streams (shared_ptr); the subtitles
// controller shares the one it shows.
//
// Threads. Creation, preload, lookups, unload, setEncoding, setFrameRate and destruction run on
// the main thread. A threaded stream (isThreaded) loads on a thread of its own, its loader
// (CNSubtitlesLoader, owned by the stream): the load holds _workerGuard throughout and appends
// each entry under _subGuard, so lookups made meanwhile see the entries loaded so far. unload
// and destruction ask the load to stop after the entry it is reading and wait for it;
// setEncoding and setFrameRate wait for the load to end. Lock order: _workerGuard before
// _subGuard.
//
// A derived threaded stream (the picture format) implements isThreaded() (true), the other
// answers it changes (isImageBased, onlyForced, streamIndex, title), and _loadJob(): called on
// the main thread when a load starts, it gives the load as a function that owns or shares
// everything it reads and reports to the LoadSink it is given (entries, end corrections, time
// conversion, whether to stop). The job never touches the derived object, so the loader, the
// last member of the base, can stop it while the base is destroyed: no derived destructor has
// anything to do for it.

#include "subtitles/subtitle.h"

#include <QHash>
#include <QString>
#include <QStringList>

#include "subtitles/subtitles_loader.h"

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <stop_token>
#include <utility>
#include <vector>

class CNSubtitles;
class CNSubtitleFile;

// Format numbers (the index in the registry's list of format classes).
enum CNSubtitlesType : int32_t {
    kCNSubRipSubtitlesType = 0,
    kCNMicroDVDSubtitlesType = 1,
    kCNVobSubSubtitlesType = 2,
    kCNTMPlayerSubtitlesType = 3,
    // Drawn by the movie player (subtitles/drawn/): ASS and SSA files, WebVTT files, tracks
    // inside the movie (not a file format of the registry).
    kCNASSSubtitlesType = 4,
    kCNWebVTTSubtitlesType = 5,
    kCNEmbeddedSubtitlesType = 6,
};

// The rate frame-based subtitles use when the movie gives none (no video, unknown duration).
constexpr float kCNFallbackFrameRate = 23.976f;

// What a stream needs from its movie, copied when the stream is made, so that a stream kept
// after its movie has closed never reads the movie.
struct CNSubtitlesOwner {
    // The movie's time scale and frame rate.
    CNSubtitlesOwner(int32_t timeScale, float frameRate) : timeScale(timeScale), frameRate(frameRate) {}

    int32_t timeScale = 1000;
    float frameRate = 0;
};

// A format class of the registry: its content test, its extensions and its stream factory.
class CNSubtitlesClass {
  public:
    virtual ~CNSubtitlesClass() = default;
    // The class name the log lines use ("CNSubRipSubtitles").
    virtual const char* className() const = 0;
    virtual QStringList extensionsList() const = 0;
    // Content test of a file.
    virtual bool isFileFormatValid(const QString& path) const = 0;
    // Content test of a text already read (text formats; false for others).
    virtual bool isContentValid(CNSubtitleFile& file) const = 0;
    // The streams of a file (one for the text formats); empty when a stream cannot be made.
    virtual std::vector<std::shared_ptr<CNSubtitles>> _subtitlesWithFilePath(
        const QString& path, const CNSubtitlesOwner& owner) const = 0;
    // A stream of this class for `path` without any content test (tests, benchmarks and fuzz
    // targets load it from memory).
    virtual std::shared_ptr<CNSubtitles> newStream(const QString& path,
                                                   const CNSubtitlesOwner& owner) const = 0;
};

class CNSubtitles {
  public:
    using SubtitleList = std::vector<std::shared_ptr<CNSubtitle>>;

    // What a load job reports to, on the loading thread: the base part of its stream, which
    // lives until the job has ended.
    class LoadSink {
      public:
        LoadSink(CNSubtitles& stream, std::stop_token stop) : _stream(stream), _stop(std::move(stop)) {}
        // Adds an entry to the stream's list (under _subGuard).
        void append(std::shared_ptr<CNSubtitle> subtitle);
        // As _linkToPrevious.
        void linkToPrevious(const std::shared_ptr<CNSubtitle>& subtitle, bool endUndefined);
        // As the stream's ajustToMovieTimeScale.
        int32_t ajustToMovieTimeScale(int64_t value) const;
        // Whether the load is asked to stop (by unload or destruction, or for want of memory).
        bool stopRequested() const;
        // The entries loaded so far.
        size_t count() const;
        // Marks the load as failed: its file could not be read (the job logs why).
        void fail();

      private:
        CNSubtitles& _stream;
        std::stop_token _stop;
    };
    // A load: runs once, on the loader's thread for a threaded stream.
    using LoadJob = std::function<void(LoadSink&)>;

    // Registry

    // The streams of the file at `path`, with `owner` as their movie; empty when there is no
    // file there or no format reads it.
    static std::vector<std::shared_ptr<CNSubtitles>> subtitlesWithFilePath(const QString& path,
                                                                           const CNSubtitlesOwner& owner);
    // Every extension a format declares ("srt", "sub", "txt", ...), in no fixed order.
    static QStringList subtitleUnfilteredFileTypes();
    // The format the extension map gives for an extension, compared exactly; -1 for none.
    static int32_t typeForExtension(const QString& extension);
    // The format class of a number; nullptr for numbers without one.
    static const CNSubtitlesClass* classForType(uint32_t type);
    // The format classes in format-number order (null where a format is not built in).
    static const std::vector<const CNSubtitlesClass*>& _clusterList();
    static const QHash<QString, int32_t>& _extensionsMap();
    // The formats whose content tests a file with this extension (compared exactly) meets
    // first, in order: WebVTT and ASS (strict signatures), then the one the extension map
    // gives, but SubRip, TMPlayer, MicroDVD for "txt". Only the format itself for the
    // extensions of ASS, WebVTT and VobSub.
    static std::vector<int32_t> _probingOrderForExtension(const QString& extension);

    // A new stream of the format class T for the file at `path`, or nullptr when T's
    // content test rejects the file. Further arguments go to T's constructor.
    template <class T, class... Arguments>
    static std::shared_ptr<T> initWithFilePath(const QString& path, const CNSubtitlesOwner& owner,
                                               Arguments&&... arguments) {
        if (!T::isFileFormatValid(path)) return nullptr;
        return std::make_shared<T>(path, owner, std::forward<Arguments>(arguments)...);
    }

    virtual ~CNSubtitles();
    CNSubtitles(const CNSubtitles&) = delete;
    CNSubtitles& operator=(const CNSubtitles&) = delete;

    // Loading

    // Loads the entries unless the stream is loaded or loading, with the encoding and
    // frame-rate settings ("CNSubtitlesDefaultEncoding", "CNSubtitlesDefaultFPS").
    void preload();
    // The same with explicit values instead of the settings.
    void preloadWithEncoding(uint32_t encoding, int32_t fps);
    // Loads a text stream from bytes in memory instead of its file, as preloadWithEncoding
    // would (tests, benchmarks, fuzz targets).
    void loadFromData(const QByteArray& bytes, uint32_t encoding, int32_t fps);
    // Stops a running load and frees the entries; the stream can be loaded again.
    void unload();
    // Waits until a running load has ended.
    void waitUntilLoaded();
    // Waits until at least `known` + `more` entries are loaded or the load has ended (at once
    // for a stream that is not loading); whether more than `known` entries are there. Any
    // thread: one reader that follows a load (cinelle-subtool) waits here for new entries, a
    // batch at a time so that the loading thread wakes it seldom.
    bool waitForSubtitles(size_t known, size_t more = 1) const;
    // Whether entries are loaded or loading.
    bool isLoaded() const { return _subtitles != nullptr; }
    // Whether the last load could not read its file (it logged why); false before a load.
    // After the load has ended (waitUntilLoaded).
    bool loadFailed() const { return _loadFailed; }
    // The number of entries loaded so far, and a copy of them (of those from position `from`
    // on: a reader that follows a load takes only the new ones).
    size_t count() const;
    SubtitleList subtitles() const;
    SubtitleList subtitles(size_t from) const;

    // Lookup

    // Points the cache at the first entry.
    void reset();
    // The entry to show at `time`, or null.
    std::shared_ptr<CNSubtitle> subtitleForTime(int32_t time);
    // The entry of the last lookup, without any test of its time range.
    std::shared_ptr<CNSubtitle> current() const;

    // Accessors and conversions

    // The path the stream is known by (and saved and restored by): its file's, or the origin a
    // stream read from an extracted archive was given.
    QString path() const { return _origin.isEmpty() ? _path : _origin; }
    int32_t type() const { return _type; }
    // The encoding the texts are decoded in (after a load with "Automatic": the detected one).
    uint32_t encoding() const { return _encoding; }
    // The encoding asked for at the last load or setEncoding ("Automatic" stays "Automatic");
    // kCNInvalidStringEncoding before the first load.
    uint32_t requestedEncoding() const { return _requestedEncoding; }
    // The frame-rate index in use.
    int32_t fps() const { return _fps; }
    // Re-decodes the loaded texts in another encoding (kCNAutomaticStringEncoding: detected).
    void setEncoding(uint32_t encoding);
    // The frames per second of a frame-rate index: 1 = 23.976, 2 = 24, 3 = 25, 4 = 29.97,
    // 5 = 30, any other index the movie's own rate.
    float actualFrameRate(int32_t index) const;
    // Rescales the loaded times of a frame-based stream to another frame-rate index.
    void setFrameRate(int32_t index);
    // A reader time in the movie's time-scale units (single precision, truncated toward zero,
    // clamped to the signed 32-bit range).
    int32_t ajustToMovieTimeScale(int64_t value) const;
    QString description() const;
    // Where the stream was found when not beside its movie under the movie's name
    // ("Subs/English.srt", "in Film.fr.zip"), and the language its name gives (an ISO 639-1
    // code; empty for none): the title says both. `origin`, when given, becomes path().
    void setFoundAt(const QString& place, const QString& languageCode, const QString& origin = {});
    // The place it was found at, else its file name.
    QString placeName() const;
    QString nameLanguage() const { return _nameLanguage; }

    // What the format is
    virtual bool isTextBased() const { return false; }
    virtual bool isImageBased() const { return false; }
    virtual bool isFrameBased() const { return false; }
    virtual bool isThreaded() const { return false; }
    // Read and drawn by the movie player rather than through the entries (CNPlayerDrawnSubtitles).
    virtual bool isDrawnByPlayer() const { return false; }
    virtual bool onlyForced() const { return false; }
    virtual int32_t streamIndex() const { return 0; }
    // The stream's name for menus and the on-screen display: the file name.
    virtual QString title() const;
    virtual const char* className() const { return "CNSubtitles"; }

  protected:
    CNSubtitles(const QString& path, const CNSubtitlesOwner& owner);

    // Reads the next entry from the open file; null when the file ends before another entry
    // is complete. Text formats replace it; the base logs an error.
    virtual std::shared_ptr<CNSubtitle> readSubtitle(CNSubtitleFile& file);
    // The load of a stream that is not threaded, on the calling thread; the base runs the text
    // reading loop over the stream's file.
    virtual void _preload();
    // The load of a threaded stream (see above); none in the base. A stream that gives one
    // loads through it also when it is not threaded (on the calling thread).
    virtual LoadJob _loadJob() { return {}; }

    // Adds an entry to the list (under _subGuard).
    void _appendSubtitle(std::shared_ptr<CNSubtitle> subtitle);
    // Makes `subtitle` the entry returned last: the end of the previous one becomes the new
    // start when the previous one's end was undefined or reaches past that start. `endUndefined`
    // marks the new entry's end as undefined, to be set by the next entry.
    void _linkToPrevious(const std::shared_ptr<CNSubtitle>& subtitle, bool endUndefined);
    // Whether the load under way is asked to stop (for want of memory).
    bool _isAborted() const { return _abort.load(std::memory_order_relaxed); }

    // Content test of a text format's file: the head of the file through `test`.
    static bool _isTextFileFormatValid(const QString& path, bool (*test)(CNSubtitleFile&));

    QString _path;
    QString _place;
    QString _nameLanguage;
    QString _origin;
    int32_t _type = -1;
    int32_t _fps = 0;
    float _timeScaleAdjustment = 1.0f;
    int32_t _timeScale;
    float _movieFrameRate;
    // The encoding of the texts (kCNInvalidStringEncoding until the first load).
    uint32_t _encoding = 0xFFFFFFFFu;
    uint32_t _requestedEncoding = 0xFFFFFFFFu;
    // The encoding the readers decode pieces with during a load (UTF-8 after a conversion).
    uint32_t _readEncoding = 0xFFFFFFFFu;
    // Whether the readers read a stray byte of UTF-8 text in the fallback encoding
    // (CNSubtitleFile::isLenientUTF8) rather than dropping its line.
    bool _readLenient = false;
    // The entry returned last during the load under way, and whether its end is undefined.
    std::shared_ptr<CNSubtitle> _previous;
    bool _endTimeUndefined = false;

  private:
    void _load(uint32_t encoding, int32_t fps);
    void _runLoad(const LoadJob& job, std::stop_token stop);
    void _endLoad();
    bool _reloadWithEncoding(uint32_t encoding);
    uint32_t _resolvedEncoding(uint32_t encoding) const;
    std::unique_ptr<CNSubtitleFile> _openText(uint32_t encoding, QString* error = nullptr) const;
    void _readEntries(CNSubtitleFile& file);
    void _resetCache();

    std::unique_ptr<SubtitleList> _subtitles;
    uint32_t _index = 2147483647;
    double _prevEnd = 0;
    std::shared_ptr<CNSubtitle> _current;
    // The file named its own encoding with a byte-order mark.
    bool _byteOrderMark = false;
    // Text to load instead of the file (loadFromData).
    std::unique_ptr<QByteArray> _data;

    // Whether the list is shared with a loading thread (a threaded stream, once loaded): the
    // answer of isThreaded() kept, so that a load never asks the derived object.
    bool _locked = false;
    // The class name for the load's messages, kept for the same reason.
    const char* _loadClassName = "CNSubtitles";

    mutable std::mutex _subGuard;
    // Signalled under _subGuard when an entry is appended and when a load ends.
    mutable std::condition_variable _appended;
    bool _loading = false;  // under _subGuard
    // The number of entries at which the waiting reader wants to be woken (under _subGuard).
    mutable size_t _wakeAt = SIZE_MAX;
    std::mutex _workerGuard;
    std::atomic<bool> _abort{false};
    std::atomic<bool> _loadFailed{false};
    // Last: destroyed first, so a running load stops while the rest of the base is whole.
    CNSubtitlesLoader _loader;
};

// Binds a format class's static operations into the registry's class object.
template <class T>
class CNSubtitlesClassOf final : public CNSubtitlesClass {
  public:
    const char* className() const override { return T::kClassName; }
    QStringList extensionsList() const override { return T::extensionsList(); }
    bool isFileFormatValid(const QString& path) const override { return T::isFileFormatValid(path); }
    bool isContentValid(CNSubtitleFile& file) const override {
        if constexpr (requires { T::isContentValid(file); }) {
            return T::isContentValid(file);
        } else {
            return false;
        }
    }
    std::vector<std::shared_ptr<CNSubtitles>> _subtitlesWithFilePath(
        const QString& path, const CNSubtitlesOwner& owner) const override {
        if constexpr (requires { T::_subtitlesWithFilePath(path, owner); }) {
            return T::_subtitlesWithFilePath(path, owner);
        } else {
            // One stream, made only when the content test still passes.
            std::shared_ptr<CNSubtitles> stream = T::template initWithFilePath<T>(path, owner);
            if (!stream) return {};
            return {stream};
        }
    }
    std::shared_ptr<CNSubtitles> newStream(const QString& path,
                                           const CNSubtitlesOwner& owner) const override {
        return std::make_shared<T>(path, owner);
    }
};
