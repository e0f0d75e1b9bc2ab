#pragma once
// CNPlaylistController: the list of movies played one after the other.
// SKELETON: built with the playlist.

#include <QList>
#include <QUrl>

class CNPlaylistController {
  public:
    CNPlaylistController();
    ~CNPlaylistController();

    void addURLs(const QList<QUrl>& urls, bool replace, bool start);
};
