#include "platform/movie/probe_output.h"

#include "platform/core/log.h"

#include <QByteArray>
#include <QByteArrayList>
#include <QString>

#include <dlfcn.h>
#include <sys/mman.h>
#include <unistd.h>
#include <cstdint>
#include <cstring>
#include <mutex>

namespace platform {
namespace {

// VdpStatus's value for "no implementation", what the library answers without a driver.
constexpr int kVdpStatusNoImplementation = 1;

using CreateDevice = int (*)(void* display, int screen, uint32_t* device, void** getProcAddress);

void writeAll(int fd, const char* data, size_t size) {
    while (size > 0) {
        const ssize_t written = ::write(fd, data, size);
        if (written <= 0) return;
        data += written;
        size -= static_cast<size_t>(written);
    }
}

// Hands the caught text on, line by line: the probing lines to the log, the others to `terminal`.
void route(const QByteArray& caught, int terminal) {
    for (const QByteArray& line : caught.split('\n')) {
        if (line.isEmpty()) continue;
        if (isProbeOutputLine(line.constData())) {
            CN_TRACE(QStringLiteral("MoviePlayer: hardware probe: ") + QString::fromUtf8(line));
        } else {
            writeAll(terminal, line.constData(), static_cast<size_t>(line.size()));
            writeAll(terminal, "\n", 1);
        }
    }
}

QByteArray readAll(int fd) {
    QByteArray text;
    if (::lseek(fd, 0, SEEK_SET) < 0) return text;
    char buffer[4096];
    for (ssize_t n; (n = ::read(fd, buffer, sizeof buffer)) > 0;) text.append(buffer, n);
    return text;
}

}  // namespace

int runWithProbeOutputCaught(const std::function<int()>& call) {
    static std::mutex catching;
    const std::lock_guard<std::mutex> lock(catching);
    const int terminal = ::dup(STDERR_FILENO);
    const int caught = ::memfd_create("cinelle-probe-output", MFD_CLOEXEC);
    if (terminal < 0 || caught < 0 || ::dup2(caught, STDERR_FILENO) < 0) {
        if (terminal >= 0) ::close(terminal);
        if (caught >= 0) ::close(caught);
        return call();
    }
    const int result = call();
    ::dup2(terminal, STDERR_FILENO);
    route(readAll(caught), terminal);
    ::close(caught);
    ::close(terminal);
    return result;
}

bool isProbeOutputLine(const char* line) {
    static const char* const kPrefixes[] = {"Failed to open VDPAU backend", "Failed to construct driver path",
                                            "Cannot load libcuda.so", "Could not dynamically load CUDA"};
    for (const char* prefix : kPrefixes) {
        if (std::strncmp(line, prefix, std::strlen(prefix)) == 0) return true;
    }
    return false;
}

}  // namespace platform

// Called by mpv's and libavutil's decoder threads for VDPAU's device.
extern "C" __attribute__((visibility("default"))) int vdp_device_create_x11(void* display, int screen,
                                                                            uint32_t* device,
                                                                            void** getProcAddress) {
    static const auto library =
        reinterpret_cast<platform::CreateDevice>(dlsym(RTLD_NEXT, "vdp_device_create_x11"));
    if (!library) return platform::kVdpStatusNoImplementation;
    return platform::runWithProbeOutputCaught(
        [&] { return library(display, screen, device, getProcAddress); });
}
