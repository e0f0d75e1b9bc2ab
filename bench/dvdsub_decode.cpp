// bench_dvdsub_decode: the reference for loading a VobSub pair: libavformat demuxing the index
// and its data file, and libavcodec's dvdsub decoder decoding every subpicture of the first
// stream, in this one process, repeated; the CPU time (the whole process's) and wall time of the
// median repetition (by CPU time) are printed.
//
//   bench_dvdsub_decode FILE.idx [REPETITIONS]
//
// Prints: "subpictures=N open_ms=... cpu_ms=... wall_ms=..." where cpu and wall cover the
// demuxing and decoding after the files were opened (the index parsed), as the player's own
// load does; open_ms is the opening alone.

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
}

#include <time.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <vector>

namespace {

double clockSeconds(clockid_t clock) {
    timespec t{};
    clock_gettime(clock, &t);
    return double(t.tv_sec) + double(t.tv_nsec) / 1e9;
}

struct Run {
    int subpictures = -1;
    double openSeconds = 0, cpuSeconds = 0, wallSeconds = 0;
};

// One pass: open, then every packet of the first subtitle stream demuxed and decoded.
Run decodeAll(const char* path) {
    Run run;
    const double openStart = clockSeconds(CLOCK_MONOTONIC);
    AVFormatContext* format = nullptr;
    if (avformat_open_input(&format, path, nullptr, nullptr) < 0) return run;
    int index = -1;
    for (unsigned i = 0; i < format->nb_streams; ++i) {
        if (format->streams[i]->codecpar->codec_id == AV_CODEC_ID_DVD_SUBTITLE) {
            index = int(i);
            break;
        }
    }
    const AVCodec* codec = avcodec_find_decoder(AV_CODEC_ID_DVD_SUBTITLE);
    AVCodecContext* decoder = codec ? avcodec_alloc_context3(codec) : nullptr;
    if (index < 0 || !decoder ||
        avcodec_parameters_to_context(decoder, format->streams[index]->codecpar) < 0 ||
        avcodec_open2(decoder, codec, nullptr) < 0) {
        avcodec_free_context(&decoder);
        avformat_close_input(&format);
        return run;
    }
    run.openSeconds = clockSeconds(CLOCK_MONOTONIC) - openStart;

    const double cpuStart = clockSeconds(CLOCK_PROCESS_CPUTIME_ID);
    const double wallStart = clockSeconds(CLOCK_MONOTONIC);
    AVPacket* packet = av_packet_alloc();
    int decoded = 0;
    while (packet && av_read_frame(format, packet) >= 0) {
        if (packet->stream_index == index) {
            AVSubtitle subtitle{};
            int got = 0;
            if (avcodec_decode_subtitle2(decoder, &subtitle, &got, packet) >= 0 && got) {
                ++decoded;
                avsubtitle_free(&subtitle);
            }
        }
        av_packet_unref(packet);
    }
    run.cpuSeconds = clockSeconds(CLOCK_PROCESS_CPUTIME_ID) - cpuStart;
    run.wallSeconds = clockSeconds(CLOCK_MONOTONIC) - wallStart;
    run.subpictures = decoded;
    av_packet_free(&packet);
    avcodec_free_context(&decoder);
    avformat_close_input(&format);
    return run;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc < 2 || argc > 3) {
        std::fprintf(stderr, "usage: %s FILE.idx [REPETITIONS]\n", argv[0]);
        return 2;
    }
    const int repetitions = argc == 3 ? std::max(1, std::atoi(argv[2])) : 9;
    av_log_set_level(AV_LOG_ERROR);
    std::vector<Run> runs;
    for (int i = 0; i < repetitions; ++i) {
        runs.push_back(decodeAll(argv[1]));
        if (runs.back().subpictures < 0) {
            std::fprintf(stderr, "bench_dvdsub_decode: cannot demux or decode %s\n", argv[1]);
            return 1;
        }
    }
    std::sort(runs.begin(), runs.end(),
              [](const Run& a, const Run& b) { return a.cpuSeconds < b.cpuSeconds; });
    const Run& median = runs[runs.size() / 2];
    std::printf("subpictures=%d open_ms=%.3f cpu_ms=%.3f wall_ms=%.3f\n", median.subpictures,
                median.openSeconds * 1e3, median.cpuSeconds * 1e3, median.wallSeconds * 1e3);
    return 0;
}
