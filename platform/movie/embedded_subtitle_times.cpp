#include "platform/movie/embedded_subtitle_times.h"

#include "platform/core/file_names.h"
#include "platform/core/log.h"

#include <algorithm>
#include <cmath>
#include <memory>

extern "C" {
#include <libavformat/avformat.h>
}

namespace platform {
namespace {

using Error = EmbeddedSubtitleTimes::Error;
using Entry = EmbeddedSubtitleTimes::Entry;

struct FormatCloser {
    void operator()(AVFormatContext* c) const { avformat_close_input(&c); }
};
struct PacketFreer {
    void operator()(AVPacket* p) const { av_packet_free(&p); }
};

int interrupted(void* opaque) {
    return static_cast<const std::stop_token*>(opaque)->stop_requested() ? 1 : 0;
}

// mov_text stores the gaps between its entries as samples of an empty text (a 16-bit length
// of 0); other codecs an empty packet at most.
bool isEmptyPacket(const AVPacket& packet, AVCodecID codec) {
    if (packet.size <= 0) return true;
    return codec == AV_CODEC_ID_MOV_TEXT && packet.size <= 2;
}

// A PGS display set whose composition holds no object clears the picture: it ends the entry
// before it and is none itself. Its first segment is the composition: type 0x16, a 16-bit size,
// then width, height (16 bits each), frame rate, number (16 bits), state, palette update flag,
// palette id and, at byte 13 of the packet, the number of objects.
bool isClearingPacket(const AVPacket& packet, AVCodecID codec) {
    constexpr int kObjectCount = 13;
    if (codec != AV_CODEC_ID_HDMV_PGS_SUBTITLE || packet.size <= kObjectCount) return false;
    return packet.data[0] == 0x16 && packet.data[kObjectCount] == 0;
}

// Ends the entries whose packets had no duration at the next entry's start.
void closeOpenEntries(std::vector<Entry>& entries, const std::vector<bool>& open) {
    for (size_t i = 0; i < entries.size(); ++i) {
        if (!open[i]) continue;
        double end = entries[i].start + EmbeddedSubtitleTimes::kLongestUnknownSeconds;
        if (i + 1 < entries.size()) end = std::min(end, std::max(entries[i + 1].start, entries[i].start));
        entries[i].end = end;
    }
}

// Ends the last entry at `time` when its packet had no duration.
void closeLast(std::vector<Entry>& entries, std::vector<bool>& open, double time) {
    if (entries.empty() || !open.back()) return;
    Entry& last = entries.back();
    last.end = std::clamp(time, last.start, last.start + EmbeddedSubtitleTimes::kLongestUnknownSeconds);
    open.back() = false;
}

class TrackReader {
  public:
    TrackReader(const std::stop_token& stop, const EmbeddedSubtitleTimes::Progress& progress)
        : _stop(stop), _progress(progress) {}

    Error open(const QByteArray& path, int streamIndex) {
        AVFormatContext* raw = avformat_alloc_context();
        if (!raw) return Error::Unreadable;
        raw->interrupt_callback.callback = interrupted;
        raw->interrupt_callback.opaque = const_cast<std::stop_token*>(&_stop);
        if (avformat_open_input(&raw, path.constData(), nullptr, nullptr) < 0)
            return _stop.stop_requested() ? Error::Cancelled : Error::Unreadable;
        _format.reset(raw);
        // The headers name the streams of the containers that carry subtitle tracks; only a
        // stream found late (MPEG-TS) needs the probe, which decodes a little of each stream.
        if (streamIndex >= static_cast<int>(raw->nb_streams) && avformat_find_stream_info(raw, nullptr) < 0)
            return _stop.stop_requested() ? Error::Cancelled : Error::Unreadable;
        if (streamIndex < 0 || streamIndex >= static_cast<int>(raw->nb_streams) ||
            raw->streams[streamIndex]->codecpar->codec_type != AVMEDIA_TYPE_SUBTITLE)
            return Error::NoTrack;
        for (unsigned i = 0; i < raw->nb_streams; ++i)
            raw->streams[i]->discard = static_cast<int>(i) == streamIndex ? AVDISCARD_DEFAULT : AVDISCARD_ALL;
        _stream = raw->streams[streamIndex];
        _start = raw->start_time != AV_NOPTS_VALUE ? raw->start_time / double(AV_TIME_BASE) : 0;
        _size = raw->pb ? avio_size(raw->pb) : -1;
        return Error::None;
    }

    Error read(std::vector<Entry>* entries) {
        std::unique_ptr<AVPacket, PacketFreer> packet(av_packet_alloc());
        if (!packet) return Error::Unreadable;
        std::vector<bool> open;
        const double unit = av_q2d(_stream->time_base);
        const AVCodecID codec = _stream->codecpar->codec_id;
        while (!_stop.stop_requested() && av_read_frame(_format.get(), packet.get()) >= 0) {
            if (packet->stream_index == _stream->index && packet->pts != AV_NOPTS_VALUE &&
                !isEmptyPacket(*packet, codec)) {
                const double start = packet->pts * unit - _start;
                const bool known = packet->duration > 0;
                if (isClearingPacket(*packet, codec)) {
                    closeLast(*entries, open, start);
                } else {
                    entries->push_back({start, known ? start + packet->duration * unit : start});
                    open.push_back(!known);
                }
            }
            report(packet->pos);
            av_packet_unref(packet.get());
        }
        if (_stop.stop_requested()) return Error::Cancelled;
        closeOpenEntries(*entries, open);
        return Error::None;
    }

  private:
    void report(int64_t position) {
        if (!_progress || _size <= 0 || position < 0) return;
        const int percent = static_cast<int>(std::min<int64_t>(100, position * 100 / _size));
        if (percent <= _reported) return;
        _reported = percent;
        _progress(percent / 100.0);
    }

    const std::stop_token& _stop;
    const EmbeddedSubtitleTimes::Progress& _progress;
    std::unique_ptr<AVFormatContext, FormatCloser> _format;
    AVStream* _stream = nullptr;
    double _start = 0;  // the movie's start time, seconds: its time 0
    int64_t _size = -1;
    int _reported = -1;
};

}  // namespace

EmbeddedSubtitleTimes::Result EmbeddedSubtitleTimes::read(const QString& path, int streamIndex,
                                                          std::stop_token stop, const Progress& progress) {
    Result result;
    TrackReader reader(stop, progress);
    result.error = reader.open(FileNames::encode(path), streamIndex);
    if (result.error == Error::None) result.error = reader.read(&result.entries);
    if (result.error == Error::Unreadable || result.error == Error::NoTrack) {
        log(QStringLiteral("EmbeddedSubtitleTimes: cannot read subtitle stream %1 of %2 (%3)")
                .arg(streamIndex)
                .arg(path)
                .arg(result.error == Error::NoTrack ? QStringLiteral("no such subtitle stream")
                                                    : QStringLiteral("unreadable")));
    }
    if (result.error != Error::None) result.entries.clear();
    return result;
}

}  // namespace platform
