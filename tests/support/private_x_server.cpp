#include "support/private_x_server.h"

#include "platform/core/unique_fd.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <cstring>

namespace testing_support {

PrivateXServer::PrivateXServer(double seconds) {
    // Close-on-exec: no other program the test starts holds the pipe open.
    auto [reader, writer] = platform::UniqueFd::pipe();
    if (!reader) {
        _error = std::string("pipe: ") + std::strerror(errno);
        return;
    }
    const std::string fd = std::to_string(writer.get());
    const pid_t parent = ::getpid();
    _pid = ::fork();
    if (_pid < 0) {
        _error = std::string("fork: ") + std::strerror(errno);
        return;
    }
    if (_pid == 0) {
        // The server ends with the test process, however that ends.
        ::prctl(PR_SET_PDEATHSIG, SIGTERM);
        if (::getppid() != parent) ::_exit(1);
        // Xvfb's end stays open through the exec.
        ::fcntl(writer.get(), F_SETFD, 0);
        // Xvfb picks a free display itself and writes its number on `fd`: no race between
        // test processes starting at once.
        ::execlp("Xvfb", "Xvfb", "-displayfd", fd.c_str(), "-screen", "0", "1280x720x24", "-nolisten", "tcp",
                 "-noreset", static_cast<char*>(nullptr));
        ::_exit(127);
    }
    writer.reset();
    std::string number;
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
    while (number.empty() || number.back() != '\n') {
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
            deadline - std::chrono::steady_clock::now());
        if (left.count() <= 0) {
            _error = "Xvfb did not report its display in time";
            return;
        }
        pollfd wait{reader.get(), POLLIN, 0};
        if (::poll(&wait, 1, static_cast<int>(left.count())) < 0) {
            if (errno == EINTR) continue;
            _error = std::string("poll: ") + std::strerror(errno);
            return;
        }
        char c;
        const ssize_t got = ::read(reader.get(), &c, 1);
        if (got == 0) {
            _error = "Xvfb ended before it reported its display (is it installed?)";
            return;
        }
        if (got > 0) number.push_back(c);
    }
    number.pop_back();
    _display = ":" + number;
    ::setenv("DISPLAY", _display.c_str(), 1);
}

PrivateXServer::~PrivateXServer() {
    if (_pid <= 0) return;
    ::kill(_pid, SIGTERM);
    int status = 0;
    while (::waitpid(_pid, &status, 0) < 0 && errno == EINTR) {
    }
}

}  // namespace testing_support
