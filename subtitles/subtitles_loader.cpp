/*
 * Runs loads one at a time through a single reused thread handle.
 */
#include "subtitles/subtitles_loader.h"

#include <system_error>

bool CNSubtitlesLoader::start(Job job, QString* error) {
    // Otherwise the assignment below would request stop, cutting the earlier load short.
    wait();
    try {
        _thread = std::jthread(std::move(job));
    } catch (const std::system_error& e) {
        if (error) *error = QString::fromLocal8Bit(e.what());
        return false;
    }
    return true;
}

void CNSubtitlesLoader::stop() {
    if (!_thread.joinable()) return;
    _thread.request_stop();
    _thread.join();
}

void CNSubtitlesLoader::wait() {
    // Joining an already joined thread would throw.
    if (_thread.joinable()) _thread.join();
}
