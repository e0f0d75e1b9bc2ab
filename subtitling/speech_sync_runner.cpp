#include "subtitling/speech_sync_runner.h"

#include <QObject>

#include <cmath>

CNSpeechSyncRunner::CNSpeechSyncRunner() : _context(std::make_unique<QObject>()) {}

CNSpeechSyncRunner::~CNSpeechSyncRunner() {
    cancel();
}

void CNSpeechSyncRunner::start(Work work, Progress progress, Done done) {
    cancel();
    const unsigned generation = ++_generation;
    _running = true;
    _progress = std::move(progress);
    _done = std::move(done);
    QObject* const context = _context.get();
    _worker = std::jthread([this, context, generation, work = std::move(work)](std::stop_token stop) {
        const auto report = [this, context, generation](double fraction) {
            const int percent = static_cast<int>(std::floor(fraction * 100));
            QMetaObject::invokeMethod(
                context,
                [this, generation, percent] {
                    if (generation == _generation && _running && _progress) _progress(percent);
                },
                Qt::QueuedConnection);
        };
        const CNSpeechSyncResult result = work(stop, report);
        if (stop.stop_requested()) return;
        QMetaObject::invokeMethod(
            context, [this, generation, result] { finish(generation, result); }, Qt::QueuedConnection);
    });
}

void CNSpeechSyncRunner::finish(unsigned generation, const CNSpeechSyncResult& result) {
    if (generation != _generation || !_running) return;
    _running = false;
    if (_worker.joinable()) _worker.join();  // it has posted its last call
    Done done = std::move(_done);
    _progress = nullptr;
    if (done) done(result);
}

bool CNSpeechSyncRunner::cancel() {
    const bool running = _running;
    _running = false;
    ++_generation;
    if (_worker.joinable()) {
        _worker.request_stop();
        _worker.join();
    }
    _progress = nullptr;
    _done = nullptr;
    return running;
}
