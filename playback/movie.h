#pragma once
// CNMovie: one opened movie file or URL, with its time in movie units and in whole seconds,
// its natural size, frame count and frame rate, the subtitle streams found beside it and those
// of the tracks inside it (listed after the others), and the
// three framework callbacks that become "CNMovieCompleteNotification" (once, at the end) and
// "CNMovieInterestingTimeNotification" (once per video frame and after every jump).
//
// Created and owned by the playlist; the movie view arms its callbacks while it shows it.
// Main thread only.

#include "platform/movie/movie_handle.h"

#include <QRect>
#include <QString>
#include <QStringList>
#include <QUrl>

#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

class CNSubtitles;
class CNSubtitleSource;

class CNMovie {
  public:
    using SubtitleList = std::vector<std::shared_ptr<CNSubtitles>>;

    static std::unique_ptr<CNMovie> movieWithFilePath(const QString& path, bool byReference);
    static std::unique_ptr<CNMovie> movieWithURL(const QUrl& url, bool byReference);
    // The same, with the streams of its subtitle files from `source` (not owned; it outlives
    // the movie).
    static std::unique_ptr<CNMovie> movieWithURL(const QUrl& url, bool byReference,
                                                 const CNSubtitleSource* source);
    // The same for a URL already probed (platform::probeMovie's `probe` and `result`, made on a
    // worker for a network URL): nothing is read again.
    static std::unique_ptr<CNMovie> movieWithProbedURL(const QUrl& url, const platform::MovieProbe& probe,
                                                       int result, const CNSubtitleSource* source);
    ~CNMovie();
    CNMovie(const CNMovie&) = delete;
    CNMovie& operator=(const CNMovie&) = delete;

    QUrl URL() const { return _handle->url(); }
    // The framework movie (the platform handle).
    platform::MovieHandle* QTMovie() const { return _handle.get(); }

    // Origin (0, 0) and the movie's natural width and height.
    QRect naturalBounds() const;
    QString description() const;
    // Playlist order: the URL paths (or their last components, "CNSortOnlyFilenames") compared
    // case-insensitively and literally, numerically too with "CNSortNumerically".
    // Returns -1, 0 or 1.
    int compare(const CNMovie& other) const;
    // Puts movies' URLs, before they are opened, in the order compare() gives their movies
    // (stable).
    static void sortURLs(QList<QUrl>& urls);

    int32_t time() const;
    void setTime(int32_t time);
    int32_t timeInSeconds() const;
    int32_t rate() const;
    int32_t timeScale() const;
    int32_t duration() const;
    int32_t durationInSeconds() const;
    int32_t nextFrameTime() const;
    uint32_t frameCount();
    float frameRate();

    // The streams found for this movie, or nullptr before the first was added.
    const SubtitleList* subtitles() const { return _subtitles.get(); }
    void fetchSubtitleFiles();
    void addSubtitleFile(const QString& path);
    // Appends a stream for each subtitle track inside the movie file, in track order.
    void addEmbeddedSubtitles();

    // Where the streams of the subtitle files come from (not owned; null: the format registry).
    void setSubtitleSource(const CNSubtitleSource* source) { _subtitleSource = source; }

    void resetCallbacks();
    void cancelCallbacks();

    // The framework's callback procedures (reference value: the movie).
    static void MovieCompleteCallback(CNMovie* movie);
    static void MovieInterestingTimeCallback(CNMovie* movie);
    static void MovieTimeJumpCallback(CNMovie* movie);

  private:
    explicit CNMovie(std::unique_ptr<platform::MovieHandle> handle);
    static std::unique_ptr<CNMovie> initWithURL(const QUrl& url, bool byReference,
                                                const CNSubtitleSource* source);
    static std::unique_ptr<CNMovie> initWithHandle(std::unique_ptr<platform::MovieHandle> handle,
                                                   const CNSubtitleSource* source);

    void _initCallbacks();
    void _disposeCallbacks();
    void _scheduleStopCallback();
    void _scheduleInterestingTimeCallback();
    void _scheduleTimeJumpCallback();
    void _cancelStopCallback();
    void _cancelInterestingTimeCallback();
    void _cancelTimeJumpCallback();

    std::unique_ptr<platform::MovieHandle> _handle;
    std::unique_ptr<SubtitleList> _subtitles;
    const CNSubtitleSource* _subtitleSource = nullptr;
    uint32_t _frameCount = 0;
    float _frameRate = 0;
    bool _callbacksCreated = false;
};

// Case-insensitive, literal comparison of two names; with `numeric`, runs of decimal digits
// compare by value ("Episode 2" before "Episode 10"). Returns -1, 0 or 1.
int CNCompareNames(const QString& a, const QString& b, bool numeric);
