#pragma once
// A playlist that takes the batches the application controller hands it and records them
// instead of opening their movies.

#include "app/app_controller.h"
#include "playlist/playlist_controller.h"

#include <QList>
#include <QUrl>

#include <functional>

namespace testing_support {

class RecordingPlaylist : public CNPlaylistController {
  public:
    using Receiver = std::function<void(const QList<QUrl>& urls, bool replace, bool start)>;
    RecordingPlaylist(CNPlaylistHost* host, Receiver receiver)
        : CNPlaylistController(host, nullptr), _receiver(std::move(receiver)) {}
    bool addURLs(const QList<QUrl>& urls, bool replace, bool start, Added then) override {
        if (_receiver) _receiver(urls, replace, start);
        if (then) then(!urls.isEmpty());
        return !urls.isEmpty();
    }

  private:
    Receiver _receiver;
};

// The playlist maker of an application controller whose playlist is a RecordingPlaylist.
inline CNAppController::PlaylistMaker recordingPlaylist(RecordingPlaylist::Receiver receiver) {
    return [receiver = std::move(receiver)](CNPlaylistHost* host) {
        return std::make_unique<RecordingPlaylist>(host, receiver);
    };
}

}  // namespace testing_support
