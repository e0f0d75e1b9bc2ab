#pragma once
// A file descriptor with one owner, closed when its owner goes or is given another one.
// Move-only; -1 stands for none. Any thread; one owner.

#include <unistd.h>

#include <utility>

namespace platform {

class OwnedFd {
  public:
    OwnedFd() = default;
    explicit OwnedFd(int fd) : _fd(fd) {}
    ~OwnedFd() { reset(); }
    OwnedFd(OwnedFd&& other) noexcept : _fd(other.release()) {}
    OwnedFd& operator=(OwnedFd&& other) noexcept {
        if (this != &other) reset(other.release());
        return *this;
    }
    OwnedFd(const OwnedFd&) = delete;
    OwnedFd& operator=(const OwnedFd&) = delete;

    int get() const { return _fd; }
    bool valid() const { return _fd >= 0; }
    // Gives up ownership without closing.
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
