#include "platform/audio/speech_detector.h"

#include "platform/audio/voice_activity.h"
#include "platform/core/file_names.h"
#include "platform/core/log.h"

#include <algorithm>
#include <array>
#include <atomic>
#include <cmath>
#include <memory>
#include <mutex>
#include <thread>

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libavutil/channel_layout.h>
#include <libswresample/swresample.h>
}

namespace platform {
namespace {

using Error = SpeechDetector::Error;

constexpr int kRate = VoiceActivity::kSampleRate;
constexpr int kFrame = VoiceActivity::kFrameSamples;
// What each part reads before its start, for the detector to settle.
constexpr double kWarmUpSeconds = 1.0;
// A jump in the sound's times larger than this starts the frames again from the new time.
constexpr double kJumpSeconds = 0.2;
// The longest movie analysed (a damaged duration would ask for a huge signal).
constexpr double kLongestSeconds = 24 * 3600.0;

struct FormatCloser {
    void operator()(AVFormatContext* c) const { avformat_close_input(&c); }
};
struct CodecFreer {
    void operator()(AVCodecContext* c) const { avcodec_free_context(&c); }
};
struct ResamplerFreer {
    void operator()(SwrContext* c) const { swr_free(&c); }
};
struct FrameFreer {
    void operator()(AVFrame* f) const { av_frame_free(&f); }
};
struct PacketFreer {
    void operator()(AVPacket* p) const { av_packet_free(&p); }
};

int interrupted(void* opaque) {
    return static_cast<const std::stop_token*>(opaque)->stop_requested() ? 1 : 0;
}

// A movie opened for its sound: the container, the sound track and its decoder.
struct Input {
    std::unique_ptr<AVFormatContext, FormatCloser> format;
    std::unique_ptr<AVCodecContext, CodecFreer> codec;
    int stream = -1;
    double start = 0;     // the movie's start time, seconds: its time 0
    double duration = 0;  // seconds; 0 when unknown

    AVStream* track() const { return format->streams[stream]; }
};

Error open(const QByteArray& path, const std::stop_token* stop, Input* in) {
    AVFormatContext* raw = avformat_alloc_context();
    if (!raw) return Error::Unreadable;
    raw->interrupt_callback.callback = interrupted;
    raw->interrupt_callback.opaque = const_cast<std::stop_token*>(stop);
    if (avformat_open_input(&raw, path.constData(), nullptr, nullptr) < 0) {
        return stop->stop_requested() ? Error::Cancelled : Error::Unreadable;
    }
    in->format.reset(raw);
    if (avformat_find_stream_info(raw, nullptr) < 0 && stop->stop_requested()) return Error::Cancelled;
    const AVCodec* decoder = nullptr;
    in->stream = av_find_best_stream(raw, AVMEDIA_TYPE_AUDIO, -1, -1, &decoder, 0);
    if (in->stream < 0 || !decoder) return Error::NoSound;
    in->codec.reset(avcodec_alloc_context3(decoder));
    if (!in->codec || avcodec_parameters_to_context(in->codec.get(), in->track()->codecpar) < 0)
        return Error::NoSound;
    // One thread per part: the parts are the parallelism.
    in->codec->thread_count = 1;
    if (avcodec_open2(in->codec.get(), decoder, nullptr) < 0) return Error::NoSound;
    in->start = raw->start_time != AV_NOPTS_VALUE ? raw->start_time / double(AV_TIME_BASE) : 0;
    if (raw->duration != AV_NOPTS_VALUE && raw->duration > 0) {
        in->duration = std::min(raw->duration / double(AV_TIME_BASE), kLongestSeconds);
    }
    return Error::None;
}

// What the parts share: the frames they fill (each its own range), the work done, the
// progress report.
struct Shared {
    std::vector<uint8_t> frames;
    bool growing = false;  // one part of unknown length: the frames grow as it goes
    double total = 0;      // seconds to analyse, for the progress
    std::atomic<int64_t> doneMs{0};
    std::mutex progressGuard;
    int reported = -1;  // the last percentage reported (under progressGuard)
    const SpeechDetector::Progress* progress = nullptr;

    void advance(double seconds) {
        if (seconds <= 0 || !progress || !*progress || total <= 0) return;
        const int64_t done = doneMs.fetch_add(std::llround(seconds * 1000)) + std::llround(seconds * 1000);
        const int percent = static_cast<int>(std::min(100.0, done / 10.0 / total));
        std::lock_guard<std::mutex> lock(progressGuard);
        if (percent <= reported) return;
        reported = percent;
        (*progress)(percent / 100.0);
    }
};

// One part of the movie, [from, to) seconds, on one worker.
class Part {
  public:
    Part(Shared& shared, double from, double to) : _shared(shared), _from(from), _to(to) {}

    Error run(const QByteArray& path, const std::stop_token& stop) {
        Input in;
        if (const Error e = open(path, &stop, &in); e != Error::None) return e;
        _in = &in;
        const double seekTo = _from - kWarmUpSeconds;
        if (seekTo > 0) {
            const AVRational base = in.track()->time_base;
            const auto target = static_cast<int64_t>((seekTo + in.start) / av_q2d(base));
            av_seek_frame(in.format.get(), in.stream, target, AVSEEK_FLAG_BACKWARD);
        }
        _reached = std::max(0.0, seekTo);
        std::unique_ptr<AVPacket, PacketFreer> packet(av_packet_alloc());
        std::unique_ptr<AVFrame, FrameFreer> frame(av_frame_alloc());
        if (!packet || !frame) return Error::Unreadable;
        bool ended = false;
        while (!ended && !stop.stop_requested()) {
            const int read = av_read_frame(in.format.get(), packet.get());
            if (read < 0) {
                avcodec_send_packet(in.codec.get(), nullptr);  // drains the decoder
                ended = true;
            } else if (packet->stream_index != in.stream) {
                av_packet_unref(packet.get());
                continue;
            } else {
                avcodec_send_packet(in.codec.get(), packet.get());
                av_packet_unref(packet.get());
            }
            while (avcodec_receive_frame(in.codec.get(), frame.get()) == 0) {
                const bool more = take(*frame);
                av_frame_unref(frame.get());
                if (!more) {
                    ended = true;
                    break;
                }
            }
        }
        if (stop.stop_requested()) return Error::Cancelled;
        _shared.advance(_to - std::max(_reached, _from));  // what the sound's end left out
        return Error::None;
    }

  private:
    // Resamples and classifies one decoded frame; false once the part's end is passed.
    bool take(const AVFrame& frame) {
        const int64_t pts = frame.best_effort_timestamp;
        if (pts != AV_NOPTS_VALUE) {
            const double t = pts * av_q2d(_in->track()->time_base) - _in->start;
            if (t >= _to) return false;
            const double expected = static_cast<double>(_position) / kRate;
            if (!_anchored || std::abs(t - expected) > kJumpSeconds) anchor(t);
        } else if (!_anchored) {
            anchor(_reached);
        }
        if (!prepareResampler(frame)) return true;
        const int capacity = swr_get_out_samples(_resampler.get(), frame.nb_samples);
        if (capacity <= 0) return true;
        _samples.resize(static_cast<size_t>(capacity));
        auto* out = reinterpret_cast<uint8_t*>(_samples.data());
        const int count = swr_convert(_resampler.get(), &out, capacity,
                                      const_cast<const uint8_t**>(frame.extended_data), frame.nb_samples);
        for (int i = 0; i < count; ++i) push(_samples[static_cast<size_t>(i)]);
        const double now = static_cast<double>(_position) / kRate;
        if (now > _reached) {
            _shared.advance(std::min(now, _to) - std::max(_reached, _from));
            _reached = now;
        }
        return now < _to;
    }

    // Frames start again at time `t`, on the next frame boundary.
    void anchor(double t) {
        _position = std::max<int64_t>(0, std::llround(t * kRate));
        _pending = 0;
        _skip = (kFrame - _position % kFrame) % kFrame;
        _anchored = true;
    }

    void push(int16_t sample) {
        ++_position;
        if (_skip > 0) {
            --_skip;
            return;
        }
        _frame[static_cast<size_t>(_pending++)] = sample;
        if (_pending < kFrame) return;
        _pending = 0;
        const bool speech = _voice.isSpeech(_frame);
        const auto index = static_cast<size_t>(_position / kFrame) - 1;
        if (static_cast<double>(index) * 0.01 < _from) return;  // the warm-up
        if (_shared.growing && index >= _shared.frames.size()) {
            if (static_cast<double>(index) * 0.01 >= kLongestSeconds) return;
            _shared.frames.resize(index + 1, 0);
        }
        if (index < _shared.frames.size() && static_cast<double>(index) * 0.01 < _to)
            _shared.frames[index] = speech ? 1 : 0;
    }

    bool prepareResampler(const AVFrame& frame) {
        if (_resampler && frame.sample_rate == _inRate && frame.format == _inFormat &&
            frame.ch_layout.nb_channels == _inChannels)
            return true;
        _resampler.reset();
        AVChannelLayout in{};
        if (frame.ch_layout.order != AV_CHANNEL_ORDER_UNSPEC) {
            av_channel_layout_copy(&in, &frame.ch_layout);
        } else {
            av_channel_layout_default(&in, frame.ch_layout.nb_channels);
        }
        AVChannelLayout mono = AV_CHANNEL_LAYOUT_MONO;
        SwrContext* raw = nullptr;
        const int made =
            swr_alloc_set_opts2(&raw, &mono, AV_SAMPLE_FMT_S16, kRate, &in,
                                static_cast<AVSampleFormat>(frame.format), frame.sample_rate, 0, nullptr);
        av_channel_layout_uninit(&in);
        if (made < 0 || !raw) return false;
        _resampler.reset(raw);
        if (swr_init(raw) < 0) {
            _resampler.reset();
            return false;
        }
        _inRate = frame.sample_rate;
        _inFormat = frame.format;
        _inChannels = frame.ch_layout.nb_channels;
        return true;
    }

    Shared& _shared;
    const double _from;
    const double _to;
    Input* _in = nullptr;
    VoiceActivity _voice;
    std::unique_ptr<SwrContext, ResamplerFreer> _resampler;
    int _inRate = 0;
    int _inFormat = -1;
    int _inChannels = 0;
    std::vector<int16_t> _samples;
    std::array<int16_t, kFrame> _frame{};
    int _pending = 0;
    int64_t _skip = 0;
    int64_t _position = 0;  // samples from the movie's start, after the last one pushed
    bool _anchored = false;
    double _reached = 0;  // seconds of the movie analysed so far
};

}  // namespace

SpeechDetector::Result SpeechDetector::detect(const QString& path, std::stop_token stop,
                                              const Progress& progress, int workers) {
    Result result;
    const QByteArray location = FileNames::encode(path);
    Input probe;
    if (const Error e = open(location, &stop, &probe); e != Error::None) {
        log(QStringLiteral("SpeechDetector: cannot analyse the sound of %1 (%2)")
                .arg(path)
                .arg(e == Error::NoSound ? QStringLiteral("no sound track that can be decoded")
                                         : QStringLiteral("unreadable")));
        result.error = e;
        return result;
    }
    Shared shared;
    shared.progress = &progress;
    const double duration = probe.duration;
    probe = Input();
    int parts = 1;
    if (duration > 0) {
        parts = std::clamp(static_cast<int>(duration / kLeastPartSeconds), 1,
                           std::clamp(workers, 1, kMaxWorkers));
        shared.frames.assign(static_cast<size_t>(std::ceil(duration * 100)), 0);
        shared.total = duration;
    } else {
        shared.growing = true;
    }
    std::vector<Error> errors(static_cast<size_t>(parts), Error::None);
    {
        std::vector<std::jthread> threads;
        for (int i = 0; i < parts; ++i) {
            const double from = duration > 0 ? duration * i / parts : 0;
            const double to = duration > 0 ? duration * (i + 1) / parts : kLongestSeconds;
            threads.emplace_back([&, i, from, to] {
                Part part(shared, from, i + 1 == parts ? to + 1 : to);
                errors[static_cast<size_t>(i)] = part.run(location, stop);
            });
        }
    }
    if (stop.stop_requested()) {
        result.error = Error::Cancelled;
        return result;
    }
    for (Error e : errors) {
        if (e != Error::None) result.error = e;
    }
    result.frames = std::move(shared.frames);
    return result;
}

}  // namespace platform
