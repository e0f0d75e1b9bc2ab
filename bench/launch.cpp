// bench_launch: runs one program as a user would start it and measures it from outside.
//
//   bench_launch [--log FILE] [--marker TEXT] [--screen [--snapshot FILE]] [--stop]
//                [--timeout SECONDS] -- PROGRAM ARGS...
//
// The start is read from CLOCK_MONOTONIC just before the program is forked and executed; then
// - --marker TEXT: the first line of the program's output (standard output and error, both
//   copied to --log FILE) that holds TEXT is noted, and when that line also carries
//   "at monotonic SECONDS" (a CLOCK_MONOTONIC reading the program took itself) so is that time;
// - --screen: the X screen of $DISPLAY is watched for a picture: the moment most of a grid of
//   points over it differ from what they showed before the start and are not black, in at
//   least four colours (a movie's picture, not a plain window);
// - --stop: the program is asked to end (SIGTERM, then SIGKILL) once what was watched for has
//   been seen (with both, 2 s after one of them when the other is still missing); otherwise it
//   runs to its end (or --timeout, default 60 s);
// - --snapshot FILE (with --screen): the screen when the picture was seen, as a PPM file.
// Prints one line of seconds, -1 for what was not seen:
//   wall=... cpu=... user=... sys=... maxrss_kib=... marker=... traced=... screen=... exit=...
// (cpu = user + system time of the program; maxrss_kib its peak resident memory.)
// Exit status: 0 when the program was run and measured, 2 for a usage error, 3 when it could
// not be started.

#include "platform/core/unique_fd.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

#if defined(CINELLE_BENCH_X11)
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#endif

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

namespace {

double now() {
    timespec t{};
    clock_gettime(CLOCK_MONOTONIC, &t);
    return double(t.tv_sec) + double(t.tv_nsec) / 1e9;
}

double seconds(const timeval& t) {
    return double(t.tv_sec) + double(t.tv_usec) / 1e6;
}

#if defined(CINELLE_BENCH_X11)
// A grid of points over the root window, read one pixel at a time.
class ScreenWatch {
  public:
    bool open() {
        _display = XOpenDisplay(nullptr);
        if (!_display) return false;
        const Window root = DefaultRootWindow(_display);
        XWindowAttributes attributes{};
        XGetWindowAttributes(_display, root, &attributes);
        for (int row = 1; row <= kSide; ++row) {
            for (int column = 1; column <= kSide; ++column)
                _points.push_back(
                    {attributes.width * column / (kSide + 1), attributes.height * row / (kSide + 1), 0});
        }
        for (Point& point : _points) point.before = pixel(point.x, point.y);
        return true;
    }
    ~ScreenWatch() {
        if (_display) XCloseDisplay(_display);
    }
    // Most points changed to something that is not black, in several colours: a movie's
    // picture, not a window's plain background.
    bool pictureShown() {
        int changed = 0;
        std::vector<unsigned long> colours;
        for (const Point& point : _points) {
            const unsigned long value = pixel(point.x, point.y);
            const unsigned sum = ((value >> 16) & 0xFF) + ((value >> 8) & 0xFF) + (value & 0xFF);
            if (value == point.before || sum <= 60) continue;
            ++changed;
            if (std::find(colours.begin(), colours.end(), value) == colours.end()) colours.push_back(value);
        }
        return changed * 2 > int(_points.size()) && colours.size() >= 4;
    }

    // The whole screen as a PPM file (to check what was taken for the picture).
    bool save(const char* path) {
        const Window root = DefaultRootWindow(_display);
        XWindowAttributes attributes{};
        XGetWindowAttributes(_display, root, &attributes);
        XImage* image = XGetImage(_display, root, 0, 0, unsigned(attributes.width),
                                  unsigned(attributes.height), AllPlanes, ZPixmap);
        FILE* file = image ? std::fopen(path, "wb") : nullptr;
        if (file) {
            std::fprintf(file, "P6\n%d %d\n255\n", image->width, image->height);
            for (int y = 0; y < image->height; ++y) {
                for (int x = 0; x < image->width; ++x) {
                    const unsigned long value = XGetPixel(image, x, y);
                    const unsigned char rgb[3] = {uint8_t(value >> 16), uint8_t(value >> 8), uint8_t(value)};
                    std::fwrite(rgb, 1, 3, file);
                }
            }
            std::fclose(file);
        }
        if (image) XDestroyImage(image);
        return file != nullptr;
    }

  private:
    static constexpr int kSide = 4;
    struct Point {
        int x, y;
        unsigned long before;
    };
    unsigned long pixel(int x, int y) {
        XImage* image = XGetImage(_display, DefaultRootWindow(_display), x, y, 1, 1, AllPlanes, ZPixmap);
        if (!image) return 0;
        const unsigned long value = XGetPixel(image, 0, 0);
        XDestroyImage(image);
        return value;
    }
    Display* _display = nullptr;
    std::vector<Point> _points;
};
#else
class ScreenWatch {
  public:
    bool open() { return false; }
    bool pictureShown() { return false; }
    bool save(const char*) { return false; }
};
#endif

int usage(const char* message) {
    std::fprintf(stderr, "bench_launch: %s\n", message);
    std::fputs(
        "usage: bench_launch [--log FILE] [--marker TEXT] [--screen [--snapshot FILE]] [--stop]\n"
        "                    [--timeout SECONDS] -- PROGRAM ARGS...\n",
        stderr);
    return 2;
}

// The "at monotonic SECONDS" reading of a line, or -1.
double tracedTime(const std::string& line) {
    const char* const key = "at monotonic ";
    const size_t at = line.find(key);
    if (at == std::string::npos) return -1;
    char* end = nullptr;
    const double value = std::strtod(line.c_str() + at + std::strlen(key), &end);
    return end == line.c_str() + at + std::strlen(key) ? -1 : value;
}

}  // namespace

int main(int argc, char** argv) {
    const char* logPath = "/dev/null";
    const char* snapshot = nullptr;
    std::string marker;
    bool watchScreen = false, stop = false;
    double timeout = 60;
    int first = argc;
    for (int i = 1; i < argc; ++i) {
        const std::string option = argv[i];
        if (option == "--") {
            first = i + 1;
            break;
        }
        const bool hasValue = i + 1 < argc;
        if (option == "--log" && hasValue) {
            logPath = argv[++i];
        } else if (option == "--snapshot" && hasValue) {
            snapshot = argv[++i];
        } else if (option == "--marker" && hasValue) {
            marker = argv[++i];
        } else if (option == "--timeout" && hasValue) {
            timeout = std::atof(argv[++i]);
        } else if (option == "--screen") {
            watchScreen = true;
        } else if (option == "--stop") {
            stop = true;
        } else {
            return usage("unknown option or missing value");
        }
    }
    if (first >= argc) return usage("no program");
    if (timeout <= 0) return usage("bad --timeout");

    ScreenWatch screen;
    if (watchScreen && !screen.open()) {
        std::fprintf(stderr, "bench_launch: cannot read the X screen\n");
        watchScreen = false;
    }
    FILE* log = std::fopen(logPath, "w");
    if (!log) {
        std::fprintf(stderr, "bench_launch: cannot write %s\n", logPath);
        return 3;
    }
    // The program's output: the read end stays here, the write end becomes its output.
    auto [outputRead, outputWrite] = platform::UniqueFd::pipe();
    if (!outputRead) return 3;

    const double start = now();
    const pid_t pid = fork();
    if (pid < 0) return 3;
    if (pid == 0) {
        dup2(outputWrite.get(), STDOUT_FILENO);
        dup2(outputWrite.get(), STDERR_FILENO);
        execvp(argv[first], argv + first);
        std::fprintf(stderr, "bench_launch: cannot run %s: %s\n", argv[first], std::strerror(errno));
        _exit(127);
    }
    outputWrite.reset();
    fcntl(outputRead.get(), F_SETFL, O_NONBLOCK);

    double markerSeen = -1, traced = -1, screenSeen = -1, stopAt = -1;
    bool open = true, signalled = false;
    std::string line;
    int status = 0;
    rusage usage{};
    for (;;) {
        const double t = now();
        const bool seen = (marker.empty() || markerSeen >= 0) && (!watchScreen || screenSeen >= 0);
        // With both watched for, one seen without the other ends the wait 2 s later.
        const bool otherMissing = !marker.empty() && watchScreen &&
                                  ((screenSeen >= 0 && t - start > screenSeen + 2) ||
                                   (markerSeen >= 0 && t - start > markerSeen + 2));
        if (stop && (seen || otherMissing) && (!marker.empty() || watchScreen) && stopAt < 0) stopAt = t;
        if (stopAt < 0 && t - start > timeout) stopAt = t;
        if (stopAt >= 0 && !signalled) {
            kill(pid, SIGTERM);
            signalled = true;
        }
        if (stopAt >= 0 && t - stopAt > 3) kill(pid, SIGKILL);
        if (open) {
            pollfd fd{outputRead.get(), POLLIN, 0};
            poll(&fd, 1, watchScreen && screenSeen < 0 ? 2 : 20);
            char buffer[4096];
            ssize_t n;
            while ((n = read(outputRead.get(), buffer, sizeof buffer)) > 0) {
                std::fwrite(buffer, 1, size_t(n), log);
                for (ssize_t k = 0; k < n; ++k) {
                    if (buffer[k] != '\n') {
                        line += buffer[k];
                        continue;
                    }
                    if (!marker.empty() && markerSeen < 0 && line.find(marker) != std::string::npos) {
                        markerSeen = now() - start;
                        const double at = tracedTime(line);
                        if (at >= 0) traced = at - start;
                    }
                    line.clear();
                }
            }
            if (n == 0) open = false;
        } else {
            usleep(2000);
        }
        if (watchScreen && screenSeen < 0 && screen.pictureShown()) {
            screenSeen = now() - start;
            if (snapshot) screen.save(snapshot);
        }
        const pid_t done = wait4(pid, &status, WNOHANG, &usage);
        if (done == pid) break;
    }
    const double wall = now() - start;
    std::fclose(log);
    outputRead.reset();
    const double user = seconds(usage.ru_utime), system = seconds(usage.ru_stime);
    const int exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
    std::printf(
        "wall=%.6f cpu=%.6f user=%.6f sys=%.6f maxrss_kib=%ld marker=%.6f traced=%.6f screen=%.6f exit=%d\n",
        wall, user + system, user, system, usage.ru_maxrss, markerSeen, traced, screenSeen, exitCode);
    return 0;
}
