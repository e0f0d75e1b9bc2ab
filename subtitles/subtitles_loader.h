#pragma once
// CNSubtitlesLoader: the thread that loads a threaded subtitle stream. The stream owns it and
// hands it one load at a time: a job that owns (or shares) everything it reads, so that nothing
// of the stream's own class is needed while it runs, and that stops when its stop token asks.
// Starting a load joins the one before; stopping asks the running load to stop and waits for
// it; destroying the loader does the same, so a load never outlives its loader.
//
// Main thread: start, stop, wait and destruction. The job runs on the loader's thread.

#include <QString>

#include <functional>
#include <stop_token>
#include <thread>

class CNSubtitlesLoader {
  public:
    using Job = std::function<void(std::stop_token)>;

    CNSubtitlesLoader() = default;
    ~CNSubtitlesLoader() { stop(); }
    CNSubtitlesLoader(const CNSubtitlesLoader&) = delete;
    CNSubtitlesLoader& operator=(const CNSubtitlesLoader&) = delete;

    // Runs `job` on a new thread once the previous load has ended. False (with `*error` set)
    // when no thread can be started.
    bool start(Job job, QString* error);
    // Asks the running load to stop after the entry it is reading, and waits until it has.
    void stop();
    // Waits until the running load has ended.
    void wait();

  private:
    std::jthread _thread;
};
