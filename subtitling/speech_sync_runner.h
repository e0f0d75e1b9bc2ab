#pragma once
// CNSpeechSyncRunner: runs one synchronisation of subtitles to speech (CNSynchroniseToSpeech)
// on a worker thread of its own, and hands its progress and its result back on the main
// thread, on later passes of the event loop. Starting another, cancelling and destroying the
// runner stop the worker (within a packet of sound) and wait for it; what it had posted and
// not yet delivered is dropped then. Created, used and destroyed on the main thread.

#include "subtitles/sync/speech_sync.h"

#include <functional>
#include <memory>
#include <stop_token>
#include <thread>

class QObject;

class CNSpeechSyncRunner {
  public:
    // The part done so far, in whole percents.
    using Progress = std::function<void(int percent)>;
    using Done = std::function<void(const CNSpeechSyncResult& result)>;
    // The analysis itself, run on the worker: it reports the part done (0 to 1) and ends soon
    // after its token asks it to stop.
    using Work =
        std::function<CNSpeechSyncResult(std::stop_token stop, const std::function<void(double)>& progress)>;

    CNSpeechSyncRunner();
    ~CNSpeechSyncRunner();
    CNSpeechSyncRunner(const CNSpeechSyncRunner&) = delete;
    CNSpeechSyncRunner& operator=(const CNSpeechSyncRunner&) = delete;

    // Starts `work` (CNSynchroniseToSpeech or CNSynchroniseEmbeddedTrackToSpeech on what it
    // holds); one under way is cancelled first. `done` is called once, unless the run is
    // cancelled.
    void start(Work work, Progress progress, Done done);
    // Stops the run under way; false when there was none.
    bool cancel();
    bool isRunning() const { return _running; }

  private:
    void finish(unsigned generation, const CNSpeechSyncResult& result);

    // The target of the posted calls; they carry the generation of their run, and those of a
    // run that has been given up are dropped.
    std::unique_ptr<QObject> _context;
    unsigned _generation = 0;
    bool _running = false;
    Progress _progress;
    Done _done;
    std::jthread _worker;
};
