#include "subtitles/subtitles.h"

#include "platform/core/file_names.h"
#include "platform/core/log.h"
#include "settings/keys.h"
#include "settings/user_defaults.h"
#include "subtitles/string_encodings.h"
#include "subtitles/subtitle_file.h"

#include <QFileInfo>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <limits>
#include <new>

namespace {

// sFrameRateList: the rates of frame-rate indexes 1 to 5.
constexpr float sFrameRateList[] = {23.976f, 24.0f, 25.0f, 29.97f, 30.0f};

constexpr uint32_t kNothingCached = 2147483647u;

// A single-precision time truncated toward zero into the signed 32-bit range.
int32_t clampedTime(float value) {
    if (std::isnan(value)) return 0;
    if (value >= 2147483648.0f) return std::numeric_limits<int32_t>::max();
    if (value <= -2147483648.0f) return std::numeric_limits<int32_t>::min();
    return static_cast<int32_t>(value);
}

// Takes `mutex` only for threaded streams; the others live on the main thread alone.
class OptionalLock {
  public:
    OptionalLock(std::mutex& mutex, bool take) {
        if (take) _lock = std::unique_lock<std::mutex>(mutex);
    }

  private:
    std::unique_lock<std::mutex> _lock;
};

}  // namespace

CNSubtitles::CNSubtitles(const QString& path, const CNSubtitlesOwner& owner)
    : _path(path), _timeScale(owner.timeScale), _movieFrameRate(owner.frameRate) {
    const long long fps = CNUserDefaults::standardUserDefaults()->integerForKey(CNSubtitlesDefaultFPS);
    _fps = static_cast<int32_t>(
        std::clamp<long long>(fps, std::numeric_limits<int32_t>::min(), std::numeric_limits<int32_t>::max()));
}

// The loader, destroyed first of the members, stops a running load.
CNSubtitles::~CNSubtitles() = default;

// Loading

void CNSubtitles::preload() {
    auto* defaults = CNUserDefaults::standardUserDefaults();
    const auto encoding = static_cast<uint32_t>(defaults->integerForKey(CNSubtitlesDefaultEncoding));
    float fps = defaults->floatForKey(CNSubtitlesDefaultFPS);
    if (!(fps > 0)) fps = 0;  // negative values and NaN
    _load(encoding, fps >= 2147483648.0f ? std::numeric_limits<int32_t>::max() : static_cast<int32_t>(fps));
}

void CNSubtitles::preloadWithEncoding(uint32_t encoding, int32_t fps) {
    _load(encoding, fps);
}

void CNSubtitles::loadFromData(const QByteArray& bytes, uint32_t encoding, int32_t fps) {
    if (_subtitles) return;
    _data = std::make_unique<QByteArray>(bytes);
    _load(encoding, fps);
}

void CNSubtitles::_load(uint32_t encoding, int32_t fps) {
    if (_subtitles) return;
    _loader.wait();
    _encoding = encoding;
    _requestedEncoding = encoding;
    _fps = fps;
    _locked = isThreaded();
    _loadClassName = className();
    try {
        auto list = std::make_unique<SubtitleList>();
        list->reserve(100);
        _subtitles = std::move(list);
    } catch (const std::bad_alloc&) {
        CN_ERROR(
            QStringLiteral("%1: Unable to allocate storage for subtitles. Memory full?").arg(className()));
        return;
    }
    _abort = false;
    _loadFailed = false;
    LoadJob job = _loadJob();
    if (!isThreaded()) {
        _runLoad(job, std::stop_token());
        return;
    }
    {
        std::lock_guard<std::mutex> lock(_subGuard);
        _loading = true;
    }
    QString error;
    // The job and this base part are all the load uses.
    const bool started = _loader.start(
        [this, job = std::move(job)](std::stop_token stop) {
            std::lock_guard<std::mutex> worker(_workerGuard);
            _runLoad(job, std::move(stop));
        },
        &error);
    if (!started) {
        CN_ERROR(QStringLiteral("%1: Unable to start the loading thread: %2").arg(className(), error));
        _subtitles.reset();
        _endLoad();
    }
}

void CNSubtitles::_runLoad(const LoadJob& job, std::stop_token stop) {
    _previous.reset();
    _endTimeUndefined = false;
    if (job) {
        LoadSink sink(*this, std::move(stop));
        job(sink);
    } else {
        _preload();
    }
    _previous.reset();
    reset();
    _endLoad();
}

void CNSubtitles::_endLoad() {
    {
        OptionalLock lock(_subGuard, _locked);
        _loading = false;
    }
    _appended.notify_all();
}

void CNSubtitles::LoadSink::append(std::shared_ptr<CNSubtitle> subtitle) {
    _stream._appendSubtitle(std::move(subtitle));
}

void CNSubtitles::LoadSink::linkToPrevious(const std::shared_ptr<CNSubtitle>& subtitle, bool endUndefined) {
    _stream._linkToPrevious(subtitle, endUndefined);
}

int32_t CNSubtitles::LoadSink::ajustToMovieTimeScale(int64_t value) const {
    return _stream.ajustToMovieTimeScale(value);
}

bool CNSubtitles::LoadSink::stopRequested() const {
    return _stop.stop_requested() || _stream._isAborted();
}

size_t CNSubtitles::LoadSink::count() const {
    return _stream.count();
}

void CNSubtitles::LoadSink::fail() {
    _stream._loadFailed = true;
}

std::unique_ptr<CNSubtitleFile> CNSubtitles::_openText(uint32_t encoding, QString* error) const {
    if (_data) return std::make_unique<CNSubtitleFile>(*_data, encoding);
    return CNSubtitleFile::open(_path, encoding, -1, error);
}

void CNSubtitles::_preload() {
    const QString fileName = QFileInfo(_path).fileName();
    uint32_t wanted = _encoding;
    if (wanted != kCNAutomaticStringEncoding && !KTStringEncodings::charsetOfStringEncoding(wanted)) {
        CN_ERROR(QStringLiteral("%1: No converter for encoding %2, detecting the encoding of \"%3\" instead.")
                     .arg(className())
                     .arg(static_cast<int32_t>(wanted))
                     .arg(fileName));
        wanted = kCNAutomaticStringEncoding;
    }
    QString error;
    std::unique_ptr<CNSubtitleFile> file = _openText(wanted, &error);
    if (!file) {
        // A file refused for its size says so; other failures keep the plain line.
        struct stat st = {};
        const bool tooLarge =
            platform::FileNames::status(_path, &st) && st.st_size > CNSubtitleFile::kMaximumFileSize;
        CN_ERROR(QStringLiteral("%1: Unable to open subtitles file \"%2\" for reading%3.")
                     .arg(className(), fileName, tooLarge ? QStringLiteral(": ") + error : QString()));
        _loadFailed = true;
        return;
    }
    CN_TRACE(QStringLiteral("%1: Begin parsing subtitles file \"%2\"%3.")
                 .arg(className(), fileName, isThreaded() ? QStringLiteral(" threaded") : QString()));
    _readEntries(*file);
    CN_TRACE(QStringLiteral("%1: End parsing subtitles, %2 entries loaded.").arg(className()).arg(count()));
}

void CNSubtitles::_readEntries(CNSubtitleFile& file) {
    _encoding = file.encoding();
    _readEncoding = file.readEncoding();
    _readLenient = file.isLenientUTF8();
    _byteOrderMark = file.hasByteOrderMark();
    for (;;) {
        std::shared_ptr<CNSubtitle> subtitle = readSubtitle(file);
        // The readers give null only at the end of the file; stopping on it also keeps a
        // reader that gives null early from spinning.
        if (!subtitle) break;
        _appendSubtitle(std::move(subtitle));
        if (file.atEnd() || _isAborted()) break;
    }
}

std::shared_ptr<CNSubtitle> CNSubtitles::readSubtitle(CNSubtitleFile&) {
    CN_ERROR(QStringLiteral("[CNSubtitles readSubtitle:] must be implemented by the subclasses!"));
    return nullptr;
}

void CNSubtitles::_appendSubtitle(std::shared_ptr<CNSubtitle> subtitle) {
    bool wake = false;
    {
        OptionalLock lock(_subGuard, _locked);
        try {
            _subtitles->push_back(std::move(subtitle));
        } catch (const std::bad_alloc&) {
            CN_ERROR(QStringLiteral("%1: Unable to store a subtitle. Memory full?").arg(_loadClassName));
            _abort = true;
        }
        wake = _subtitles->size() >= _wakeAt;
    }
    if (wake) _appended.notify_all();
}

void CNSubtitles::_linkToPrevious(const std::shared_ptr<CNSubtitle>& subtitle, bool endUndefined) {
    if (_previous && (_endTimeUndefined || _previous->end() > subtitle->start()))
        _previous->setEnd(subtitle->start());
    _previous = subtitle;
    _endTimeUndefined = endUndefined;
}

void CNSubtitles::waitUntilLoaded() {
    _loader.wait();
}

bool CNSubtitles::waitForSubtitles(size_t known, size_t more) const {
    std::unique_lock<std::mutex> lock(_subGuard);
    const size_t wanted = known + std::max<size_t>(more, 1);
    _wakeAt = wanted;
    _appended.wait(lock, [&] { return !_loading || (_subtitles && _subtitles->size() >= wanted); });
    _wakeAt = SIZE_MAX;
    return _subtitles && _subtitles->size() > known;
}

void CNSubtitles::unload() {
    _loader.stop();
    {
        std::lock_guard<std::mutex> worker(_workerGuard);
        OptionalLock lock(_subGuard, _locked);
        _index = kNothingCached;
        _current.reset();
        _prevEnd = 0;
        _subtitles.reset();
    }
    _abort = false;
}

size_t CNSubtitles::count() const {
    OptionalLock lock(_subGuard, _locked);
    return _subtitles ? _subtitles->size() : 0;
}

CNSubtitles::SubtitleList CNSubtitles::subtitles() const {
    OptionalLock lock(_subGuard, _locked);
    return _subtitles ? *_subtitles : SubtitleList();
}

CNSubtitles::SubtitleList CNSubtitles::subtitles(size_t from) const {
    OptionalLock lock(_subGuard, _locked);
    if (!_subtitles || from >= _subtitles->size()) return {};
    return SubtitleList(_subtitles->begin() + std::ptrdiff_t(from), _subtitles->end());
}

// Lookup

void CNSubtitles::reset() {
    OptionalLock lock(_subGuard, _locked);
    _resetCache();
}

void CNSubtitles::_resetCache() {
    if (!_subtitles || _subtitles->empty()) return;
    _index = 0;
    _prevEnd = 0;
    _current = _subtitles->front();
}

std::shared_ptr<CNSubtitle> CNSubtitles::current() const {
    OptionalLock lock(_subGuard, _locked);
    return _current;
}

std::shared_ptr<CNSubtitle> CNSubtitles::subtitleForTime(int32_t time) {
    // A threaded stream's worker appends and resets meanwhile: there the whole lookup runs
    // under the lock (uncontended but for the moment of an append).
    OptionalLock lock(_subGuard, _locked);
    if (!_current) {
        _resetCache();
        if (!_current) return nullptr;
    }
    const SubtitleList& list = *_subtitles;
    if (_current->end() < time) {
        // Forward, one entry at a time; the count is read afresh at every step.
        do {
            if (static_cast<size_t>(_index) + 1 >= list.size()) break;
            _prevEnd = _current->end();
            ++_index;
            _current = list[_index];
        } while (time >= _current->end());
    } else if (_prevEnd > time) {
        // Backward until the entry before the cached one ends at or before the time.
        do {
            if (_index == 0) break;
            --_index;
            _current = list[_index];
            _prevEnd = _index > 0 ? list[_index - 1]->end() : 0;
        } while (_prevEnd > time);
    }
    if (_current->start() <= time && time <= _current->end() && (!onlyForced() || _current->forced()))
        return _current;
    return nullptr;
}

// Encodings and frame rates

uint32_t CNSubtitles::_resolvedEncoding(uint32_t encoding) const {
    if (encoding != kCNAutomaticStringEncoding && KTStringEncodings::charsetOfStringEncoding(encoding))
        return encoding;
    // "Automatic" (or a number without converter): what the file's text is detected as.
    std::unique_ptr<CNSubtitleFile> file = _openText(kCNAutomaticStringEncoding);
    return file ? file->encoding() : kCNInvalidStringEncoding;
}

void CNSubtitles::setEncoding(uint32_t encoding) {
    _loader.wait();
    std::lock_guard<std::mutex> worker(_workerGuard);
    // Not loaded: nothing changes, not even the encoding. A loaded text stream is read again
    // even without entries: every line may have failed to decode in the old encoding.
    if (!_subtitles || (_subtitles->empty() && !isTextBased())) return;
    _requestedEncoding = encoding;
    // A byte-order mark names the file's encoding whatever the choice.
    if (_byteOrderMark) return;
    const uint32_t target = _resolvedEncoding(encoding);
    if (target == kCNInvalidStringEncoding || target == _encoding) return;
    // A text stream reads its file again: lines the old encoding could not decode were
    // dropped at the load and cannot be recovered from the texts.
    if (isTextBased() && _reloadWithEncoding(target)) return;
    for (const auto& subtitle : *_subtitles) {
        const QString text = subtitle->text();
        if (text.isNull()) continue;
        const QByteArray bytes = dataUsingEncoding(text, _encoding);
        if (!bytes.isEmpty()) subtitle->setText(stringWithData(bytes, target));
    }
    _encoding = target;
}

bool CNSubtitles::_reloadWithEncoding(uint32_t encoding) {
    std::unique_ptr<CNSubtitleFile> file = _openText(encoding);
    if (!file) return false;
    const uint32_t index = _index;
    auto list = std::make_unique<SubtitleList>();
    list->reserve(_subtitles->size());
    {
        OptionalLock lock(_subGuard, _locked);
        _subtitles = std::move(list);
        _current.reset();
        _index = kNothingCached;
        _prevEnd = 0;
    }
    _previous.reset();
    _endTimeUndefined = false;
    _readEntries(*file);
    _previous.reset();
    // The cache stays on the same position, so the entry on screen is redrawn re-decoded.
    OptionalLock lock(_subGuard, _locked);
    if (index < _subtitles->size()) {
        _index = index;
        _current = (*_subtitles)[index];
        _prevEnd = index > 0 ? (*_subtitles)[index - 1]->end() : 0;
    } else {
        _resetCache();
    }
    return true;
}

float CNSubtitles::actualFrameRate(int32_t index) const {
    if (index >= 1 && index <= 5) return sFrameRateList[index - 1];
    // The movie's own rate, when it has a usable one.
    if (std::isfinite(_movieFrameRate) && _movieFrameRate > 0) return _movieFrameRate;
    return kCNFallbackFrameRate;
}

void CNSubtitles::setFrameRate(int32_t index) {
    _loader.wait();
    std::lock_guard<std::mutex> worker(_workerGuard);
    if (!isFrameBased() || index == _fps || !_subtitles || _subtitles->empty()) return;
    const float ratio = actualFrameRate(_fps) / actualFrameRate(index);
    for (const auto& subtitle : *_subtitles) {
        subtitle->setStart(clampedTime(static_cast<float>(subtitle->start()) * ratio));
        subtitle->setEnd(clampedTime(static_cast<float>(subtitle->end()) * ratio));
    }
    _fps = index;
    // The lookup cache holds times of the old rate: the next lookup starts afresh.
    OptionalLock lock(_subGuard, _locked);
    _resetCache();
}

int32_t CNSubtitles::ajustToMovieTimeScale(int64_t value) const {
    return clampedTime(static_cast<float>(value) * _timeScaleAdjustment);
}

QString CNSubtitles::title() const {
    if (_nameLanguage.isEmpty()) return placeName();
    return QStringLiteral("%1, %2").arg(CNLocalizedNameForLanguageID(_nameLanguage), placeName());
}

void CNSubtitles::setFoundAt(const QString& place, const QString& languageCode, const QString& origin) {
    _place = place;
    _nameLanguage = languageCode;
    _origin = origin;
}

QString CNSubtitles::placeName() const {
    return _place.isEmpty() ? QFileInfo(_path).fileName() : _place;
}

QString CNSubtitles::description() const {
    return QStringLiteral("<%1: 0x%2>: %3, count = %4")
        .arg(className())
        .arg(reinterpret_cast<quintptr>(this), 0, 16)
        .arg(title())
        .arg(count());
}

bool CNSubtitles::_isTextFileFormatValid(const QString& path, bool (*test)(CNSubtitleFile&)) {
    std::unique_ptr<CNSubtitleFile> file = CNSubtitleFile::openHead(path);
    return file && test(*file);
}
