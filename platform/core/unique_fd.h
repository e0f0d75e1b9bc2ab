#pragma once
// A file descriptor with one owner: the descriptor is closed when its owner goes, is reset or
// is given another one. Move-only; -1 stands for none. Header-only and free of Qt, so programs
// outside the player's layers (the launch benchmark) may use it too. Any thread; one owner.

#include <fcntl.h>
#include <unistd.h>

#include <utility>

namespace platform {

class UniqueFd {
  public:
    UniqueFd() = default;
    // Takes ownership of `fd` (-1 for none).
    explicit UniqueFd(int fd) : _fd(fd) {}
    ~UniqueFd() { reset(); }
    UniqueFd(UniqueFd&& other) noexcept : _fd(other.release()) {}
    UniqueFd& operator=(UniqueFd&& other) noexcept {
        if (this != &other) reset(other.release());
        return *this;
    }
    UniqueFd(const UniqueFd&) = delete;
    UniqueFd& operator=(const UniqueFd&) = delete;

    // A pipe's two ends (read, write), close-on-exec unless `flags` says otherwise; both
    // invalid when the pipe cannot be made.
    static std::pair<UniqueFd, UniqueFd> pipe(int flags = O_CLOEXEC) {
        int ends[2];
        if (::pipe2(ends, flags) != 0) return {};
        return {UniqueFd(ends[0]), UniqueFd(ends[1])};
    }

    int get() const { return _fd; }
    bool valid() const { return _fd >= 0; }
    explicit operator bool() const { return valid(); }

    // Gives up ownership without closing; the descriptor (or -1).
    int release() { return std::exchange(_fd, -1); }
    // Closes the descriptor held (if any) and takes `fd`.
    void reset(int fd = -1) {
        const int old = std::exchange(_fd, fd);
        if (old >= 0 && old != fd) ::close(old);
    }

  private:
    int _fd = -1;
};

}  // namespace platform
