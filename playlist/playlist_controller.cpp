#include "playlist/playlist_controller.h"

#include "platform/log.h"

CNPlaylistController::CNPlaylistController() = default;
CNPlaylistController::~CNPlaylistController() = default;

void CNPlaylistController::addURLs(const QList<QUrl>& urls, bool replace, bool start) {
    CN_TRACE(QStringLiteral("CNPlaylistController: %1 URL(s), replace %2, start %3 (playlist not built yet)")
                 .arg(urls.size())
                 .arg(replace)
                 .arg(start));
}
