#include "platform/movie/seek_preview_decoder.h"

#include "platform/core/file_names.h"
#include "platform/core/log.h"

#include <memory>

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libswscale/swscale.h>
}

namespace platform {
namespace {

struct FormatDeleter {
    void operator()(AVFormatContext* context) const { avformat_close_input(&context); }
};
struct CodecDeleter {
    void operator()(AVCodecContext* context) const { avcodec_free_context(&context); }
};
struct FrameDeleter {
    void operator()(AVFrame* frame) const { av_frame_free(&frame); }
};
struct PacketDeleter {
    void operator()(AVPacket* packet) const { av_packet_free(&packet); }
};
struct ScaleDeleter {
    void operator()(SwsContext* context) const { sws_freeContext(context); }
};

QString errorText(int error) {
    char text[AV_ERROR_MAX_STRING_SIZE] = {};
    av_strerror(error, text, sizeof text);
    return QString::fromUtf8(text);
}

}  // namespace

// The worker's side: one open file, its video decoder and scaler. Worker thread only.
class SeekPreviewDecoder::Reader {
  public:
    // Opens `path`; false (and a log line) when it has no video that can be decoded.
    bool open(const QString& path) {
        AVFormatContext* raw = nullptr;
        int error = avformat_open_input(&raw, FileNames::encode(path).constData(), nullptr, nullptr);
        if (error < 0) return fail(path, error);
        _format.reset(raw);
        if ((error = avformat_find_stream_info(raw, nullptr)) < 0) return fail(path, error);
        const AVCodec* codec = nullptr;
        _stream = av_find_best_stream(raw, AVMEDIA_TYPE_VIDEO, -1, -1, &codec, 0);
        if (_stream < 0 || !codec) return fail(path, _stream < 0 ? _stream : AVERROR_DECODER_NOT_FOUND);
        _codec.reset(avcodec_alloc_context3(codec));
        const AVStream* stream = raw->streams[_stream];
        if ((error = avcodec_parameters_to_context(_codec.get(), stream->codecpar)) < 0)
            return fail(path, error);
        _codec->thread_count = 2;
        if ((error = avcodec_open2(_codec.get(), codec, nullptr)) < 0) return fail(path, error);
        const AVRational aspect = av_guess_sample_aspect_ratio(raw, const_cast<AVStream*>(stream), nullptr);
        _aspect = aspect.num > 0 && aspect.den > 0 ? av_q2d(aspect) : 1.0;
        _frame.reset(av_frame_alloc());
        _packet.reset(av_packet_alloc());
        return true;
    }

    // The keyframe at or before `second`, scaled; a null image when none could be decoded.
    QImage preview(int second) {
        const AVStream* stream = _format->streams[_stream];
        const int64_t target = av_rescale_q(static_cast<int64_t>(second) * AV_TIME_BASE,
                                            AVRational{1, AV_TIME_BASE}, stream->time_base) +
                               (stream->start_time != AV_NOPTS_VALUE ? stream->start_time : 0);
        if (av_seek_frame(_format.get(), _stream, target, AVSEEK_FLAG_BACKWARD) < 0) return {};
        avcodec_flush_buffers(_codec.get());
        // The first frame the decoder gives after the seek is the keyframe landed on.
        while (av_read_frame(_format.get(), _packet.get()) >= 0) {
            const bool ours = _packet->stream_index == _stream;
            const int sent = ours ? avcodec_send_packet(_codec.get(), _packet.get()) : 0;
            av_packet_unref(_packet.get());
            if (sent < 0 && sent != AVERROR(EAGAIN)) return {};
            if (ours && avcodec_receive_frame(_codec.get(), _frame.get()) >= 0) return scaled();
        }
        // The end of the file: what the decoder still holds.
        avcodec_send_packet(_codec.get(), nullptr);
        return avcodec_receive_frame(_codec.get(), _frame.get()) >= 0 ? scaled() : QImage();
    }

  private:
    bool fail(const QString& path, int error) {
        log(QStringLiteral("ERROR: SeekPreviewDecoder: no previews of \"%1\": %2")
                .arg(path, errorText(error)));
        return false;
    }

    QImage scaled() {
        const int width = _frame->width;
        const int height = _frame->height;
        if (width <= 0 || height <= 0) return {};
        const double shown = width * _aspect;
        const int outHeight = std::max(2, static_cast<int>(kWidth * height / shown + 0.5) & ~1);
        _scale.reset(sws_getCachedContext(_scale.release(), width, height,
                                          static_cast<AVPixelFormat>(_frame->format), kWidth, outHeight,
                                          AV_PIX_FMT_RGB32, SWS_BILINEAR, nullptr, nullptr, nullptr));
        if (!_scale) return {};
        QImage picture(kWidth, outHeight, QImage::Format_RGB32);
        uint8_t* planes[] = {picture.bits()};
        const int strides[] = {static_cast<int>(picture.bytesPerLine())};
        sws_scale(_scale.get(), _frame->data, _frame->linesize, 0, height, planes, strides);
        av_frame_unref(_frame.get());
        return picture;
    }

    std::unique_ptr<AVFormatContext, FormatDeleter> _format;
    std::unique_ptr<AVCodecContext, CodecDeleter> _codec;
    std::unique_ptr<AVFrame, FrameDeleter> _frame;
    std::unique_ptr<AVPacket, PacketDeleter> _packet;
    std::unique_ptr<SwsContext, ScaleDeleter> _scale;
    int _stream = -1;
    double _aspect = 1.0;
};

SeekPreviewDecoder::SeekPreviewDecoder() : _worker([this](std::stop_token stop) { _run(stop); }) {}

SeekPreviewDecoder::~SeekPreviewDecoder() {
    _worker.request_stop();
    if (_worker.joinable()) _worker.join();
}

void SeekPreviewDecoder::setFile(const QString& path) {
    if (path == _path) return;
    _path = path;
    _cache.clear();
    _asked = -1;
    std::lock_guard guard(_lock);
    _wantedPath = path;
    _wanted.reset();
}

QImage SeekPreviewDecoder::cached(int second) const {
    return _cache.value(second);
}

void SeekPreviewDecoder::request(int second) {
    if (_path.isEmpty() || second < 0) return;
    if (const QImage kept = _cache.value(second); !kept.isNull()) {
        emit previewReady(_path, second, kept);
        return;
    }
    if (second == _asked) return;  // on its way: the pointer moved within the second
    _asked = second;
    {
        std::lock_guard guard(_lock);
        _wantedPath = _path;
        _wanted = second;
    }
    _wake.notify_one();
}

void SeekPreviewDecoder::_deliver(const QString& path, int second, const QImage& picture) {
    if (path != _path) return;  // made for a file let go meanwhile
    if (second == _asked) _asked = -1;
    if (_cache.size() >= kCacheLimit) _cache.clear();
    _cache.insert(second, picture);
    emit previewReady(path, second, picture);
}

void SeekPreviewDecoder::_run(std::stop_token stop) {
    std::unique_ptr<Reader> reader;
    QString readerPath;
    bool readerFailed = false;
    for (;;) {
        QString path;
        int second = 0;
        {
            std::unique_lock guard(_lock);
            if (!_wake.wait(guard, stop, [this] { return _wanted.has_value(); })) return;
            path = _wantedPath;
            second = *_wanted;
            _wanted.reset();
        }
        if (path != readerPath) {
            readerPath = path;
            reader = std::make_unique<Reader>();
            readerFailed = !reader->open(path);
        }
        if (readerFailed) continue;
        const double started = monotonicSeconds();
        const QImage picture = reader->preview(second);
        if (picture.isNull()) continue;
        CN_TRACE(QStringLiteral("SeekPreviewDecoder: second %1 decoded in %2 ms")
                     .arg(second)
                     .arg((monotonicSeconds() - started) * 1000.0, 0, 'f', 1));
        QMetaObject::invokeMethod(
            this, [this, path, second, picture] { _deliver(path, second, picture); }, Qt::QueuedConnection);
    }
}

}  // namespace platform
