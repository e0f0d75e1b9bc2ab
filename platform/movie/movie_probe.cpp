// Opening and probing movies with libavformat; the framework's errors and lifetime.

#include "platform/movie/movie_engine.h"

#include "platform/core/file_names.h"
#include "platform/core/log.h"

#include <QElapsedTimer>

#include <atomic>
#include <cmath>
#include <mutex>

#include <sys/stat.h>

extern "C" {
#include <libavformat/avformat.h>
#include <libavutil/avutil.h>
#include <libavutil/display.h>
#include <libavutil/log.h>
}

namespace platform {
namespace {

int gStickyError = 0;
int gLastError = 0;
std::atomic<double> gNetworkTimeout{10.0};

// libav's own messages become trace lines: a broken file must not flood standard error.
void avLogCallback(void* avcl, int level, const char* fmt, va_list vl) {
    if (level > AV_LOG_WARNING || !gTracingEnabled) return;
    char line[1024];
    int prefix = 1;
    av_log_format_line(avcl, level, fmt, vl, line, sizeof line, &prefix);
    log(QStringLiteral("libav: %1").arg(QString::fromUtf8(line).trimmed()));
}

struct OpenDeadline {
    QElapsedTimer clock;
    qint64 limitMs = 0;
    std::stop_token stop;
};

int interruptCallback(void* opaque) {
    auto* d = static_cast<OpenDeadline*>(opaque);
    if (d->stop.stop_requested()) return 1;
    return d->limitMs > 0 && d->clock.elapsed() > d->limitMs ? 1 : 0;
}

bool isNetworkScheme(const QString& scheme) {
    static const char* const schemes[] = {"http", "https", "rtsp", "rtsps", "rtmp", "rtmps", "mms", "mmsh",
                                          "mmst", "ftp",   "udp",  "rtp",   "tcp",  "srt",   "hls", "sftp"};
    for (const char* s : schemes) {
        if (scheme.compare(QLatin1String(s), Qt::CaseInsensitive) == 0) return true;
    }
    return false;
}

int mapAvError(int averr, bool network, bool interrupted) {
    if (interrupted || averr == AVERROR_EXIT) return kMovieErrorTimedOut;
    if (averr == AVERROR_HTTP_NOT_FOUND) return kMovieErrorServerNotFound;
    if (averr == AVERROR(ENOENT)) return network ? kMovieErrorNetwork : kMovieErrorFileNotFound;
    if (averr == AVERROR(EACCES) || averr == AVERROR(EPERM)) return kMovieErrorPermission;
    if (averr == AVERROR(ETIMEDOUT)) return kMovieErrorTimedOut;
    if (network) return kMovieErrorNetwork;
    return kMovieErrorNotAMovie;
}

struct FormatContextDeleter {
    void operator()(AVFormatContext* ctx) const { avformat_close_input(&ctx); }
};
using FormatContext = std::unique_ptr<AVFormatContext, FormatContextDeleter>;

// The degrees clockwise the stream's display matrix turns the picture, in quarters: phone
// recordings are stored sideways and shown upright.
int displayRotation(const AVStream* stream) {
    size_t size = 0;
    const uint8_t* matrix = av_stream_get_side_data(stream, AV_PKT_DATA_DISPLAYMATRIX, &size);
    if (!matrix || size < 9 * sizeof(int32_t)) return 0;
    // The matrix's angle is counterclockwise.
    const double degrees = av_display_rotation_get(reinterpret_cast<const int32_t*>(matrix));
    if (!std::isfinite(degrees)) return 0;
    const long quarters = ((-std::lround(degrees / 90.0)) % 4 + 4) % 4;
    return static_cast<int>(quarters) * 90;
}

double rationalToDouble(AVRational r) {
    return r.num > 0 && r.den > 0 ? av_q2d(r) : 0.0;
}

// What libavformat is given to open `url`: a local file's encoded name or a network URL;
// the error when the file cannot be a movie or the URL is none the probe opens.
int movieLocation(const QUrl& url, bool network, QByteArray* location) {
    if (url.isLocalFile()) {
        const QString path = url.toLocalFile();
        struct stat st = {};
        if (!FileNames::status(path, &st)) return kMovieErrorFileNotFound;
        if (S_ISDIR(st.st_mode)) return kMovieErrorNotAMovie;
        if (!FileNames::isReadable(path)) return kMovieErrorPermission;
        *location = FileNames::encode(path);
        return kMovieNoError;
    }
    if (network && url.isValid() && !url.host().isEmpty()) {
        *location = url.toEncoded();
        return kMovieNoError;
    }
    return kMovieErrorInvalidURL;
}

// Opens `location` under `deadline` (a network open with the network time-out as well).
int openFormat(const QByteArray& location, bool network, OpenDeadline* deadline, FormatContext* ctx) {
    AVFormatContext* raw = avformat_alloc_context();
    if (!raw) return kMovieErrorNotAMovie;
    raw->interrupt_callback.callback = interruptCallback;
    raw->interrupt_callback.opaque = deadline;
    AVDictionary* options = nullptr;
    if (network) {
        const QByteArray us = QByteArray::number(static_cast<qint64>(gNetworkTimeout.load() * 1e6));
        av_dict_set(&options, "rw_timeout", us.constData(), 0);
        av_dict_set(&options, "timeout", us.constData(), 0);
    }
    const int ret = avformat_open_input(&raw, location.constData(), nullptr, &options);
    av_dict_free(&options);
    // avformat_open_input frees the context on failure.
    if (ret < 0) return mapAvError(ret, network, interruptCallback(deadline) != 0);
    ctx->reset(raw);
    return kMovieNoError;
}

// The first stream of `type`; for video, not an attached picture (cover art).
AVStream* firstStream(const AVFormatContext* ctx, AVMediaType type) {
    for (unsigned i = 0; i < ctx->nb_streams; ++i) {
        AVStream* st = ctx->streams[i];
        if (st->codecpar->codec_type != type) continue;
        if (type == AVMEDIA_TYPE_VIDEO && (st->disposition & AV_DISPOSITION_ATTACHED_PIC)) continue;
        return st;
    }
    return nullptr;
}

// The first video and audio streams. Most containers give sizes, rates and durations in their
// headers; only ask libavformat to read packets when they do not (this is what keeps opening
// a batch fast). The error when there is nothing to play.
int findStreams(AVFormatContext* ctx, OpenDeadline* deadline, AVStream** video, AVStream** audio) {
    *video = firstStream(ctx, AVMEDIA_TYPE_VIDEO);
    *audio = firstStream(ctx, AVMEDIA_TYPE_AUDIO);
    const bool videoKnown =
        *video && (*video)->codecpar->width > 0 &&
        (rationalToDouble((*video)->avg_frame_rate) > 0 || rationalToDouble((*video)->r_frame_rate) > 0);
    const bool durationKnown = ctx->duration != AV_NOPTS_VALUE && ctx->duration > 0;
    if (!(*video || *audio) || (*video && !videoKnown) || !durationKnown) {
        const int ret = avformat_find_stream_info(ctx, nullptr);
        if (ret < 0 && interruptCallback(deadline)) return kMovieErrorTimedOut;
        *video = firstStream(ctx, AVMEDIA_TYPE_VIDEO);
        *audio = firstStream(ctx, AVMEDIA_TYPE_AUDIO);
    }
    if (!*video && !*audio) return kMovieErrorNoMedia;
    if (*video && (*video)->codecpar->codec_id == AV_CODEC_ID_NONE && !*audio) return kMovieErrorNotAMovie;
    return kMovieNoError;
}

// The container's duration, or else that of `stream`; 0 when neither is known.
qint64 durationMs(const AVFormatContext* ctx, const AVStream* stream) {
    if (ctx->duration != AV_NOPTS_VALUE && ctx->duration > 0)
        return av_rescale(ctx->duration, 1000, AV_TIME_BASE);
    if (stream->duration != AV_NOPTS_VALUE && stream->duration > 0)
        return av_rescale_q(stream->duration, stream->time_base, AVRational{1, 1000});
    return 0;
}

// The natural size (display aspect applied), frame rate and frame count of `video`; the
// count from the rate and the duration already in `probe` when the stream gives none.
void describeVideo(const AVStream* video, MovieProbe* probe) {
    probe->hasVideo = true;
    int w = video->codecpar->width;
    const int h = video->codecpar->height;
    const AVRational sar = video->sample_aspect_ratio.num > 0 ? video->sample_aspect_ratio
                                                              : video->codecpar->sample_aspect_ratio;
    if (sar.num > 0 && sar.den > 0 && sar.num != sar.den) w = static_cast<int>(std::lround(w * av_q2d(sar)));
    // The displayed size: after the sample aspect ratio, and turned as it is shown.
    probe->rotation = displayRotation(video);
    probe->naturalSize = probe->rotation % 180 != 0 ? QSize(h, w) : QSize(w, h);
    double fps = rationalToDouble(video->avg_frame_rate);
    if (fps <= 0 || fps > 1000) fps = rationalToDouble(video->r_frame_rate);
    if (fps > 1000) fps = 0;
    probe->videoFrameRate = fps;
    if (video->nb_frames > 0 && video->nb_frames < INT32_MAX) {
        probe->videoFrameCount = static_cast<quint32>(video->nb_frames);
    } else if (fps > 0 && probe->durationMs > 0) {
        probe->videoFrameCount = static_cast<quint32>(std::llround(probe->durationMs / 1000.0 * fps));
    }
}

}  // namespace

QString movieErrorString(int error) {
    switch (error) {
        case kMovieNoError:
            return QStringLiteral("no error");
        case kMovieErrorFileNotFound:
            return QStringLiteral("file not found");
        case kMovieErrorPermission:
            return QStringLiteral("permission denied");
        case kMovieErrorNotAMovie:
            return QStringLiteral("not a movie file");
        case kMovieErrorNoMedia:
            return QStringLiteral("no audio or video");
        case kMovieErrorNetwork:
            return QStringLiteral("network error");
        case kMovieErrorTimedOut:
            return QStringLiteral("timed out");
        case kMovieErrorInvalidURL:
            return QStringLiteral("invalid URL");
        case kMovieErrorPlayback:
            return QStringLiteral("cannot be played");
        case kMovieErrorServerNotFound:
            return QStringLiteral("not found on the server");
        default:
            return QStringLiteral("error %1").arg(error);
    }
}

void enterMovies() {
    static std::once_flag entered;
    std::call_once(entered, [] {
        av_log_set_callback(avLogCallback);
        avformat_network_init();
    });
}

void exitMovies() {
    avformat_network_deinit();
}

void clearMoviesStickyError() {
    gStickyError = 0;
}
int getMoviesStickyError() {
    return gStickyError;
}
int getMoviesError() {
    return gLastError;
}
void setMoviesError(int error) {
    gLastError = error;
    if (gStickyError == 0) gStickyError = error;
}
void setNetworkOpenTimeout(double seconds) {
    gNetworkTimeout = seconds;
}

bool isNetworkURL(const QUrl& url) {
    return !url.isLocalFile() && isNetworkScheme(url.scheme());
}

int probeMovie(const QUrl& url, MovieProbe* probe, std::stop_token stop) {
    enterMovies();
    *probe = MovieProbe();
    const bool network = isNetworkURL(url);
    QByteArray location;
    if (const int error = movieLocation(url, network, &location); error != kMovieNoError) return error;

    OpenDeadline deadline;
    deadline.stop = std::move(stop);
    deadline.clock.start();
    deadline.limitMs = network ? static_cast<qint64>(gNetworkTimeout.load() * 1000) : 0;
    FormatContext ctx;
    if (const int error = openFormat(location, network, &deadline, &ctx); error != kMovieNoError)
        return error;
    probe->formatName = QString::fromLatin1(ctx->iformat->name);
    // Text-art and metadata "formats" are not movies.
    if (probe->formatName == u"tty" || probe->formatName == u"ffmetadata") return kMovieErrorNotAMovie;

    AVStream* video = nullptr;
    AVStream* audio = nullptr;
    if (const int error = findStreams(ctx.get(), &deadline, &video, &audio); error != kMovieNoError)
        return error;
    probe->durationMs = durationMs(ctx.get(), video ? video : audio);
    probe->hasAudio = audio != nullptr;
    probe->tracks = movieTracksOfContext(ctx.get());
    if (video) describeVideo(video, probe);
    return kMovieNoError;
}

}  // namespace platform
