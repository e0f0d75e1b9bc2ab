#pragma once
// An X server of one test process's own (Xvfb, one 1280x720 screen of 24 bits), so that tests
// which draw on the screen, type keys through it and read it back run side by side, each on
// its own display. Started before the QApplication, it names itself in DISPLAY for the
// process and every program the test starts (the player, xdotool, tesseract's screenshots);
// it ends with the object, or with the test process should that die first.

#include <sys/types.h>

#include <string>

namespace testing_support {

class PrivateXServer {
  public:
    // Starts Xvfb and waits (up to `seconds`) until it reports the display it took.
    explicit PrivateXServer(double seconds = 30);
    ~PrivateXServer();
    PrivateXServer(const PrivateXServer&) = delete;
    PrivateXServer& operator=(const PrivateXServer&) = delete;

    bool isRunning() const { return _pid > 0 && !_display.empty(); }
    // ":N", or empty when the server did not start; why not, then.
    const std::string& display() const { return _display; }
    const std::string& error() const { return _error; }

  private:
    pid_t _pid = -1;
    std::string _display;
    std::string _error;
};

}  // namespace testing_support
