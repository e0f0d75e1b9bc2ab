#include "support/on_screen_player.h"

#include "platform/core/notification_center.h"
#include "platform/movie/movie_render_surface.h"
#include "playback/full_screen_window.h"
#include "playback/movie.h"
#include "playback/movie_view.h"
#include "settings/keys.h"

#include "support/test_support.h"

#include <QGuiApplication>
#include <QPixmap>
#include <QScreen>
#include <QTest>
#include <QWindow>

namespace testing_support {

OnScreenPlayer::OnScreenPlayer() {
    CNUserDefaults::resetForTesting(&_store);
    platform::UserDefaults* d = defaults();
    d->setBool(false, CNAutoloadSubtitles);
    d->setInteger(CNMovieView::kSizeFull, CNDefaultMovieSize);
    d->setBool(false, CNControllerVisible);
}

OnScreenPlayer::~OnScreenPlayer() {
    if (_view) _view->setMovie(nullptr);
    _app.reset();
    _movie.reset();
    CNUserDefaults::resetForTesting(nullptr);
}

platform::UserDefaults* OnScreenPlayer::defaults() const {
    return CNUserDefaults::standardUserDefaults();
}

void OnScreenPlayer::load(const platform::MovieViewBase::Presentation& presentation,
                          CNAppController::PlaylistMaker makePlaylist) {
    _app = std::make_unique<CNAppController>(std::move(makePlaylist));
    _app->loadMainInterface(presentation);
    _window = _app->window();
    _view = _app->movieView();
}

bool OnScreenPlayer::show(bool activate) {
    _window->show();
    QWindow* native = _window->widget()->windowHandle();
    constexpr int kDeadlineMs = static_cast<int>(kEventDeadline * 1000);
    if (!QTest::qWaitForWindowExposed(native, kDeadlineMs)) return false;
    if (activate) {
        _window->widget()->activateWindow();
        if (!QTest::qWaitForWindowActive(native, kDeadlineMs)) return false;
    }
    return waitUntil([&] { return _window->alphaValue() == 1.0f; }, kEventDeadline);
}

bool OnScreenPlayer::makeCurrent(const QString& path) {
    _movie = CNMovie::movieWithFilePath(path, true);
    if (!_movie) return false;
    platform::NotificationCenter::defaultCenter().postNotificationName(CNPlaylistMovieChangedNotification,
                                                                       _movie.get());
    return true;
}

bool OnScreenPlayer::play(int frames) {
    _view->start();
    return waitForFrames(frames);
}

bool OnScreenPlayer::waitForFrames(int frames) const {
    return waitUntil([&] { return this->frames() > frames; }, kEventDeadline);
}

int OnScreenPlayer::frames() const {
    return _view && _view->renderSurface() ? _view->renderSurface()->renderedFrames() : 0;
}

bool OnScreenPlayer::drawnBy(platform::MovieViewBase::RenderMode mode) const {
    if (!_view->renderSurface()) return false;
    const platform::RenderSurface::Kind kind = _view->renderSurface()->kind();
    switch (mode) {
        case platform::MovieViewBase::kRenderOpenGL:
            return kind == platform::RenderSurface::kOpenGL;
        case platform::MovieViewBase::kRenderSoftware:
            return kind == platform::RenderSurface::kSoftware;
        case platform::MovieViewBase::kRenderAutomatic:
            return true;
    }
    return false;
}

QImage OnScreenPlayer::screenshot() {
    QCoreApplication::processEvents();
    return QGuiApplication::primaryScreen()->grabWindow(0).toImage().convertToFormat(QImage::Format_RGB32);
}

}  // namespace testing_support
