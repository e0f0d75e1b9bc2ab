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

struct Options {
    const char* logPath = "/dev/null";
    const char* snapshot = nullptr;
    std::string marker;
    bool watchScreen = false;
    bool stop = false;
    double timeout = 60;
    char** program = nullptr;  // PROGRAM ARGS..., ended by a null pointer
};

// The options of the command line; a usage error's exit status, or 0.
int parseOptions(int argc, char** argv, Options& options) {
    int first = argc;
    for (int i = 1; i < argc; ++i) {
        const std::string option = argv[i];
        if (option == "--") {
            first = i + 1;
            break;
        }
        const bool hasValue = i + 1 < argc;
        if (option == "--log" && hasValue) {
            options.logPath = argv[++i];
        } else if (option == "--snapshot" && hasValue) {
            options.snapshot = argv[++i];
        } else if (option == "--marker" && hasValue) {
            options.marker = argv[++i];
        } else if (option == "--timeout" && hasValue) {
            options.timeout = std::atof(argv[++i]);
        } else if (option == "--screen") {
            options.watchScreen = true;
        } else if (option == "--stop") {
            options.stop = true;
        } else {
            return usage("unknown option or missing value");
        }
    }
    if (first >= argc) return usage("no program");
    if (options.timeout <= 0) return usage("bad --timeout");
    options.program = argv + first;
    return 0;
}

// What was seen, in seconds after the start; -1 for what was not (yet).
struct Seen {
    double marker = -1;
    double traced = -1;
    double screen = -1;
};

// Forks and runs the program with `output` as its standard output and error; its process id,
// or -1 when it cannot be forked.
pid_t startProgram(char** program, const platform::UniqueFd& output) {
    const pid_t pid = fork();
    if (pid == 0) {
        dup2(output.get(), STDOUT_FILENO);
        dup2(output.get(), STDERR_FILENO);
        execvp(program[0], program);
        std::fprintf(stderr, "bench_launch: cannot run %s: %s\n", program[0], std::strerror(errno));
        _exit(127);
    }
    return pid;
}

// The program's output as it comes: copied to the log, each line looked at for the marker.
class OutputReader {
  public:
    OutputReader(platform::UniqueFd output, FILE* log, const std::string& marker, double start)
        : _output(std::move(output)), _log(log), _marker(marker), _start(start) {
        fcntl(_output.get(), F_SETFL, O_NONBLOCK);
    }
    bool isOpen() const { return _open; }

    // Waits up to `waitMs` for output and reads all there is; notes the marker's line in `seen`.
    void read(int waitMs, Seen& seen) {
        pollfd fd{_output.get(), POLLIN, 0};
        poll(&fd, 1, waitMs);
        char buffer[4096];
        ssize_t n;
        while ((n = ::read(_output.get(), buffer, sizeof buffer)) > 0) {
            std::fwrite(buffer, 1, size_t(n), _log);
            for (ssize_t k = 0; k < n; ++k) {
                if (buffer[k] != '\n') {
                    _line += buffer[k];
                    continue;
                }
                lineEnded(seen);
            }
        }
        if (n == 0) _open = false;
    }

  private:
    void lineEnded(Seen& seen) {
        if (!_marker.empty() && seen.marker < 0 && _line.find(_marker) != std::string::npos) {
            seen.marker = now() - _start;
            const double at = tracedTime(_line);
            if (at >= 0) seen.traced = at - _start;
        }
        _line.clear();
    }

    platform::UniqueFd _output;
    FILE* _log;
    const std::string _marker;
    double _start;
    std::string _line;
    bool _open = true;
};

// When the program is asked to end: with --stop, once what was watched for has been seen
// (with both watched for, one seen without the other ends the wait 2 s later); at the latest
// when the time-out has passed.
bool stopDue(const Options& options, const Seen& seen, double elapsed) {
    const bool markerWatched = !options.marker.empty();
    const bool all = (!markerWatched || seen.marker >= 0) && (!options.watchScreen || seen.screen >= 0);
    const bool otherMissing =
        markerWatched && options.watchScreen &&
        ((seen.screen >= 0 && elapsed > seen.screen + 2) || (seen.marker >= 0 && elapsed > seen.marker + 2));
    if (options.stop && (all || otherMissing) && (markerWatched || options.watchScreen)) return true;
    return elapsed > options.timeout;
}

// Watches the program until it ends: its output, the screen, the stop (SIGTERM, then SIGKILL
// 3 s later). Its wait status; its resource use in `usage`.
int watchProgram(pid_t pid, const Options& options, OutputReader& output, ScreenWatch& screen, double start,
                 Seen& seen, rusage& usage) {
    double stopAt = -1;
    int status = 0;
    for (;;) {
        const double t = now();
        if (stopAt < 0 && stopDue(options, seen, t - start)) {
            stopAt = t;
            kill(pid, SIGTERM);
        }
        if (stopAt >= 0 && t - stopAt > 3) kill(pid, SIGKILL);
        if (output.isOpen()) {
            output.read(options.watchScreen && seen.screen < 0 ? 2 : 20, seen);
        } else {
            usleep(2000);
        }
        if (options.watchScreen && seen.screen < 0 && screen.pictureShown()) {
            seen.screen = now() - start;
            if (options.snapshot) screen.save(options.snapshot);
        }
        if (wait4(pid, &status, WNOHANG, &usage) == pid) return status;
    }
}

}  // namespace

int main(int argc, char** argv) {
    Options options;
    if (const int error = parseOptions(argc, argv, options)) return error;
    ScreenWatch screen;
    if (options.watchScreen && !screen.open()) {
        std::fprintf(stderr, "bench_launch: cannot read the X screen\n");
        options.watchScreen = false;
    }
    FILE* log = std::fopen(options.logPath, "w");
    if (!log) {
        std::fprintf(stderr, "bench_launch: cannot write %s\n", options.logPath);
        return 3;
    }
    // The program's output: the read end stays here, the write end becomes its output.
    auto [outputRead, outputWrite] = platform::UniqueFd::pipe();
    if (!outputRead) return 3;

    const double start = now();
    const pid_t pid = startProgram(options.program, outputWrite);
    if (pid < 0) return 3;
    outputWrite.reset();
    OutputReader output(std::move(outputRead), log, options.marker, start);
    Seen seen;
    rusage usage{};
    const int status = watchProgram(pid, options, output, screen, start, seen, usage);
    const double wall = now() - start;
    std::fclose(log);
    const double user = seconds(usage.ru_utime), system = seconds(usage.ru_stime);
    const int exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
    std::printf(
        "wall=%.6f cpu=%.6f user=%.6f sys=%.6f maxrss_kib=%ld marker=%.6f traced=%.6f screen=%.6f exit=%d\n",
        wall, user + system, user, system, usage.ru_maxrss, seen.marker, seen.traced, seen.screen, exitCode);
    return 0;
}
