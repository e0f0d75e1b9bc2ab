#include "playback/movie.h"

#include "platform/core/file_names.h"
#include "platform/core/log.h"
#include "platform/core/notification_center.h"
#include "platform/system/system_services.h"
#include "settings/keys.h"
#include "settings/user_defaults.h"
#include "subtitles/drawn/embedded_subtitles.h"
#include "subtitles/subtitle_source.h"
#include "subtitles/subtitle_source_folder.h"
#include "subtitles/subtitles.h"

#include <QDir>
#include <QFileInfo>

#include <algorithm>
#include <cmath>
#include <utility>
#include <vector>

namespace {

int sign(long long v) {
    return v < 0 ? -1 : (v > 0 ? 1 : 0);
}

// ASCII digits only, so digits of other scripts compare as plain characters in CNCompareNames.
bool isDigit(QChar c) {
    return c >= u'0' && c <= u'9';
}

}  // namespace

// Walks both names with separate indexes, because digit runs of different lengths can be equal in
// value. With numeric set, "a01" and "a1" give 0, so a result of 0 does not prove that the names
// are identical.
int CNCompareNames(const QString& a, const QString& b, bool numeric) {
    qsizetype i = 0, j = 0;
    const qsizetype n = a.size(), m = b.size();
    while (i < n && j < m) {
        if (numeric && isDigit(a[i]) && isDigit(b[j])) {
            // Compare the digit runs by value: skip leading zeros, then the longer run is the
            // greater number, then the first differing digit decides.
            qsizetype ia = i, jb = j;
            while (ia < n && a[ia] == u'0') ++ia;
            while (jb < m && b[jb] == u'0') ++jb;
            // For "007" against "10", the zeros are skipped, leaving "7" and "10"; the lengths 1
            // and 2 decide, and the result is -1. A run of zeros alone becomes empty, so "0"
            // equals "00". The digits are never converted to an integer, so a very long run cannot
            // overflow.
            qsizetype ea = ia, eb = jb;
            while (ea < n && isDigit(a[ea])) ++ea;
            while (eb < m && isDigit(b[eb])) ++eb;
            if (ea - ia != eb - jb) return (ea - ia) < (eb - jb) ? -1 : 1;
            for (qsizetype k = 0; k < ea - ia; ++k) {
                if (a[ia + k] != b[jb + k]) return a[ia + k] < b[jb + k] ? -1 : 1;
            }
            // Equal numbers: go on after both runs, which may end at different indexes.
            i = ea;
            j = eb;
            continue;
        }
        // Folds one UTF-16 unit at a time, so the order follows code units and not the rules of a
        // language.
        const char16_t ca = a[i].toCaseFolded().unicode();
        const char16_t cb = b[j].toCaseFolded().unicode();
        if (ca != cb) return ca < cb ? -1 : 1;
        ++i;
        ++j;
    }
    // At least one name is used up here, and the one with characters left is the greater: "Movie"
    // against "Movie 2" is 0 - 2, so -1.
    return sign(static_cast<long long>(n - i) - static_cast<long long>(m - j));
}

std::unique_ptr<CNMovie> CNMovie::movieWithFilePath(const QString& path, bool byReference) {
    return initWithURL(QUrl::fromLocalFile(path), byReference, nullptr);
}

std::unique_ptr<CNMovie> CNMovie::movieWithURL(const QUrl& url, bool byReference) {
    return initWithURL(url, byReference, nullptr);
}

std::unique_ptr<CNMovie> CNMovie::movieWithURL(const QUrl& url, bool byReference,
                                               const CNSubtitleSource* source) {
    return initWithURL(url, byReference, source);
}

std::unique_ptr<CNMovie> CNMovie::initWithURL(const QUrl& url, bool byReference,
                                              const CNSubtitleSource* source) {
    (void)byReference;  // movies are always read in place
    platform::clearMoviesStickyError();
    return initWithHandle(platform::MovieHandle::open(url), source);
}

std::unique_ptr<CNMovie> CNMovie::movieWithProbedURL(const QUrl& url, const platform::MovieProbe& probe,
                                                     int result, const CNSubtitleSource* source) {
    platform::clearMoviesStickyError();
    return initWithHandle(platform::MovieHandle::openProbed(url, probe, result), source);
}

std::unique_ptr<CNMovie> CNMovie::initWithHandle(std::unique_ptr<platform::MovieHandle> handle,
                                                 const CNSubtitleSource* source) {
    const int sticky = platform::getMoviesStickyError();
    if (static_cast<int16_t>(sticky) != 0) {
        platform::log(QStringLiteral("ERROR: in [CNMovie initWithURL:byReference:] QT Sticky Error Code %1\n")
                          .arg(static_cast<int16_t>(sticky)));
    }
    if (!handle) return nullptr;
    std::unique_ptr<CNMovie> movie(new CNMovie(std::move(handle)));
    movie->_subtitleSource = source;
    if (CNUserDefaults::standardUserDefaults()->boolForKey(CNAutoloadSubtitles)) movie->fetchSubtitleFiles();
    movie->addEmbeddedSubtitles();
    return movie;
}

CNMovie::CNMovie(std::unique_ptr<platform::MovieHandle> handle) : _handle(std::move(handle)) {
    _initCallbacks();
}

// The scheduled callbacks hold a plain pointer to this movie. They are cancelled here, while
// _handle still exists, since members are destroyed after this body.
CNMovie::~CNMovie() {
    _disposeCallbacks();
}

QRect CNMovie::naturalBounds() const {
    const QSize size = _handle->naturalSize();
    return QRect(0, 0, size.width(), size.height());
}

QString CNMovie::description() const {
    return URL().toString();
}

namespace {

// What the playlist order compares of a movie's URL.
QString sortNameOf(const QUrl& url, bool onlyFilenames) {
    const QString path = url.path();
    return onlyFilenames ? QFileInfo(path).fileName() : path;
}

}  // namespace

int CNMovie::compare(const CNMovie& other) const {
    auto* defaults = CNUserDefaults::standardUserDefaults();
    const bool onlyFilenames = defaults->boolForKey(CNSortOnlyFilenames);
    return CNCompareNames(sortNameOf(URL(), onlyFilenames), sortNameOf(other.URL(), onlyFilenames),
                          defaults->boolForKey(CNSortNumerically));
}

void CNMovie::sortURLs(QList<QUrl>& urls) {
    // The names made once each, not once per comparison.
    auto* defaults = CNUserDefaults::standardUserDefaults();
    const bool onlyFilenames = defaults->boolForKey(CNSortOnlyFilenames);
    const bool numerically = defaults->boolForKey(CNSortNumerically);
    std::vector<std::pair<QString, QUrl>> named;
    named.reserve(static_cast<size_t>(urls.size()));
    for (const QUrl& url : urls) named.emplace_back(sortNameOf(url, onlyFilenames), url);
    std::stable_sort(named.begin(), named.end(), [numerically](const auto& a, const auto& b) {
        return CNCompareNames(a.first, b.first, numerically) < 0;
    });
    for (qsizetype i = 0; i < urls.size(); ++i) urls[i] = std::move(named[static_cast<size_t>(i)].second);
}

int32_t CNMovie::time() const {
    return _handle->time();
}

// The notification goes out after an error too, so observers read the time again whether or not
// the seek worked.
void CNMovie::setTime(int32_t t) {
    _handle->setTime(t);
    if (const int err = platform::getMoviesError()) {
        platform::log(QStringLiteral("ERROR: CNMovie: SetMovieTimeValue() returned error code: %1").arg(err));
    }
    platform::NotificationCenter::defaultCenter().postNotificationName(CNMovieInterestingTimeNotification,
                                                                       this);
}

// Truncates, so a second counts once it is complete: time 1799 at scale 600 is 2.998 and gives 2.
int32_t CNMovie::timeInSeconds() const {
    return static_cast<int32_t>(static_cast<double>(time()) / static_cast<double>(timeScale()));
}

int32_t CNMovie::rate() const {
    return _handle->rate();
}
int32_t CNMovie::timeScale() const {
    return _handle->timeScale();
}
int32_t CNMovie::duration() const {
    return _handle->duration();
}

int32_t CNMovie::durationInSeconds() const {
    return static_cast<int32_t>(static_cast<double>(duration()) / static_cast<double>(timeScale()));
}

int32_t CNMovie::nextFrameTime() const {
    return _handle->nextVideoFrameTime(time(), rate());
}

// Zero doubles as "not counted yet", so a movie that reports no samples is asked again on the next
// call.
uint32_t CNMovie::frameCount() {
    if (_frameCount == 0) _frameCount = _handle->videoSampleCount();
    return _frameCount;
}

float CNMovie::frameRate() {
    if (_frameRate == 0) {
        // Frames over the exact duration: whole seconds would make a 90.9 s, 30 fps movie
        // report 30.3 fps and drift frame-based subtitles. A movie without a known duration
        // (a live stream) has no rate to measure and keeps 0.
        const double seconds = static_cast<double>(duration()) / static_cast<double>(timeScale());
        if (seconds > 0) _frameRate = static_cast<float>(static_cast<double>(frameCount()) / seconds);
    }
    return _frameRate;
}

void CNMovie::fetchSubtitleFiles() {
    if (!URL().isLocalFile()) return;
    const QFileInfo movieFile(URL().toLocalFile());
    CN_TRACE(QStringLiteral("CNMovie: Begin fetching subtitles for \"%1\".").arg(movieFile.fileName()));
    // Every file of the movie's folder whose name begins with the movie's name without its
    // extension, compared without regard to case, in name order.
    const QString baseName = movieFile.completeBaseName();
    const QString folder = movieFile.absolutePath();
    const CNSubtitleSource& source = _subtitleSource ? *_subtitleSource : CNSubtitleSource::registry();
    const QStringList types = source.fileTypes();
    QStringList names;
    if (!types.isEmpty()) {
        for (const QString& name : CNSubtitleFolder::of(folder).namesWithPrefix(baseName)) {
            const qsizetype dot = name.lastIndexOf(u'.');
            if (dot < 0 || !types.contains(name.mid(dot + 1).toLower())) continue;
            if (struct stat st = {};
                !platform::FileNames::status(folder + u'/' + name, &st) || !S_ISREG(st.st_mode))
                continue;
            names << name;
        }
    }
    for (const QString& name : names) {
        CN_TRACE(QStringLiteral("CNMovie: Found \"%1\".").arg(name));
        addSubtitleFile(folder + u'/' + name);
    }
    // Then the wider search (Subs/ folders, other releases, archives), after every prefix match.
    SubtitleList around =
        source.streamsAroundMovie(movieFile.filePath(), names, CNSubtitlesOwner(timeScale(), frameRate()));
    if (!around.empty() && !_subtitles) _subtitles = std::make_unique<SubtitleList>();
    for (auto& stream : around) _subtitles->push_back(std::move(stream));
    CN_TRACE(QStringLiteral("CNMovie: %1 supported subtitle streams found.")
                 .arg(_subtitles ? static_cast<int>(_subtitles->size()) : 0));
}

// The list is created before the file is read, so after a file without streams subtitles() returns
// an empty list and not null. Paths are not checked for duplicates: adding a file twice appends
// its streams twice.
void CNMovie::addSubtitleFile(const QString& path) {
    if (!_subtitles) _subtitles = std::make_unique<SubtitleList>();
    const CNSubtitleSource& source = _subtitleSource ? *_subtitleSource : CNSubtitleSource::registry();
    SubtitleList streams = source.subtitlesWithFilePath(path, CNSubtitlesOwner(timeScale(), frameRate()));
    if (streams.empty()) return;
    CN_TRACE(QStringLiteral("CNMovie: Added %1 subtitles stream(s) from file \"%2\"")
                 .arg(streams.size())
                 .arg(QFileInfo(path).fileName()));
    for (auto& stream : streams) _subtitles->push_back(std::move(stream));
}

// Without subtitle tracks it returns before creating the list, so subtitles() can stay null.
void CNMovie::addEmbeddedSubtitles() {
    const platform::MovieTrackList tracks =
        platform::movieTracksOfType(_handle->tracks(), platform::MovieTrackType::Subtitle);
    if (tracks.empty()) return;
    if (!_subtitles) _subtitles = std::make_unique<SubtitleList>();
    const QString path = URL().isLocalFile() ? URL().toLocalFile() : URL().toString();
    for (const platform::MovieTrack& track : tracks)
        _subtitles->push_back(
            std::make_shared<CNEmbeddedSubtitles>(path, CNSubtitlesOwner(timeScale(), frameRate()), track));
    CN_TRACE(QStringLiteral("CNMovie: Added %1 embedded subtitles stream(s).").arg(tracks.size()));
}

// Callbacks

void CNMovie::_initCallbacks() {
    // Just marks the callbacks as usable; until then resetCallbacks() does nothing.
    _callbacksCreated = true;
}

void CNMovie::_disposeCallbacks() {
    if (!_callbacksCreated) return;
    cancelCallbacks();
    _callbacksCreated = false;
}

void CNMovie::_scheduleStopCallback() {
    _handle->callMeWhenStopped([this] { MovieCompleteCallback(this); });
}

// A negative time means there is no next frame to wait for. The chain of frame callbacks then ends
// until a time jump or resetCallbacks() starts it again.
void CNMovie::_scheduleInterestingTimeCallback() {
    const int32_t next = nextFrameTime();
    if (next < 0) return;
    _handle->callMeWhenTimeReaches(next, [this] { MovieInterestingTimeCallback(this); });
}

void CNMovie::_scheduleTimeJumpCallback() {
    _handle->callMeWhenTimeJumps([this] { MovieTimeJumpCallback(this); });
}

void CNMovie::_cancelStopCallback() {
    _handle->cancelStopCallback();
}
void CNMovie::_cancelInterestingTimeCallback() {
    _handle->cancelTimeCallback();
}
void CNMovie::_cancelTimeJumpCallback() {
    _handle->cancelJumpCallback();
}

// Cancels before scheduling, so it can be called repeatedly, and the frame callback is set from
// the current time.
void CNMovie::resetCallbacks() {
    if (!_callbacksCreated) return;
    _cancelStopCallback();
    _cancelInterestingTimeCallback();
    _cancelTimeJumpCallback();
    _scheduleStopCallback();
    _scheduleInterestingTimeCallback();
    _scheduleTimeJumpCallback();
}

void CNMovie::cancelCallbacks() {
    _cancelStopCallback();
    _cancelInterestingTimeCallback();
    _cancelTimeJumpCallback();
}

void CNMovie::MovieCompleteCallback(CNMovie* movie) {
    if (movie->_handle->needsTimeTable()) return;  // only the end of what has loaded
    platform::NotificationCenter::defaultCenter().postNotificationName(CNMovieCompleteNotification, movie);
}

// Each call arms the next: the old request is cancelled and a new one is made for the frame after
// the current time.
void CNMovie::MovieInterestingTimeCallback(CNMovie* movie) {
    platform::reportUserActivity();
    platform::NotificationCenter::defaultCenter().postNotificationName(CNMovieInterestingTimeNotification,
                                                                       movie);
    movie->_cancelInterestingTimeCallback();
    movie->_scheduleInterestingTimeCallback();
}

// After a jump the armed frame time is stale. If it waited for 1000 and the movie jumped to 5000,
// the frame callback run here posts the change and arms the first frame after 5000.
void CNMovie::MovieTimeJumpCallback(CNMovie* movie) {
    MovieInterestingTimeCallback(movie);
    movie->_cancelTimeJumpCallback();
    movie->_scheduleTimeJumpCallback();
}
