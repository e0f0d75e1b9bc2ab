// bench_avformat_open: the floor for opening a batch of movie files: libavformat's
// avformat_open_input and avformat_find_stream_info on every file of a folder, in this one
// process, the whole batch repeated; the best batch is printed per file.
//
//   bench_avformat_open FOLDER [REPETITIONS]
//
// Prints: "files=N us_per_file=... batch_ms=..." (wall time).

extern "C" {
#include <libavformat/avformat.h>
}

#include <dirent.h>
#include <time.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

namespace {

double now() {
    timespec t{};
    clock_gettime(CLOCK_MONOTONIC, &t);
    return double(t.tv_sec) + double(t.tv_nsec) / 1e9;
}

// The regular entries of `folder`, sorted.
std::vector<std::string> files(const std::string& folder) {
    std::vector<std::string> paths;
    if (DIR* dir = opendir(folder.c_str())) {
        while (const dirent* entry = readdir(dir)) {
            if (entry->d_name[0] != '.') paths.push_back(folder + "/" + entry->d_name);
        }
        closedir(dir);
    }
    std::sort(paths.begin(), paths.end());
    return paths;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc < 2 || argc > 3) {
        std::fprintf(stderr, "usage: %s FOLDER [REPETITIONS]\n", argv[0]);
        return 2;
    }
    const int repetitions = argc == 3 ? std::max(1, std::atoi(argv[2])) : 5;
    const std::vector<std::string> batch = files(argv[1]);
    if (batch.empty()) {
        std::fprintf(stderr, "bench_avformat_open: no files in %s\n", argv[1]);
        return 1;
    }
    av_log_set_level(AV_LOG_ERROR);
    double best = -1;
    int failed = 0;
    for (int i = 0; i < repetitions; ++i) {
        failed = 0;
        const double start = now();
        for (const std::string& path : batch) {
            AVFormatContext* format = nullptr;
            if (avformat_open_input(&format, path.c_str(), nullptr, nullptr) < 0) {
                ++failed;
                continue;
            }
            if (avformat_find_stream_info(format, nullptr) < 0) ++failed;
            avformat_close_input(&format);
        }
        const double seconds = now() - start;
        if (best < 0 || seconds < best) best = seconds;
    }
    if (failed) std::fprintf(stderr, "bench_avformat_open: %d files could not be opened\n", failed);
    std::printf("files=%zu us_per_file=%.1f batch_ms=%.3f\n", batch.size(), best * 1e6 / double(batch.size()),
                best * 1e3);
    return 0;
}
