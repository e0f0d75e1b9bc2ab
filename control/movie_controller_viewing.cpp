// The viewing side of CNMovieController: the playing speed, the movie's chapters and the
// Chapters menu, and screenshots. The speed is the movie view's, kept from movie to movie until
// changed; fast play keeps its own rates, and normal play comes back at the speed chosen.

#include "control/movie_controller.h"
#include "platform/core/file_names.h"

#include "control/movie_controller_host.h"
#include "overlays/feedback_overlay.h"
#include "platform/core/localization.h"
#include "platform/core/log.h"
#include "platform/movie/movie_screenshots.h"
#include "playback/movie.h"
#include "playback/movie_chapters.h"
#include "playback/movie_view.h"
#include "subtitling/subtitles_controller.h"

#include <QAction>
#include <QFileInfo>
#include <QMenu>

#include <algorithm>
#include <cmath>

namespace {

// Speeds go in tenths: counted as whole tenths, so that steps land on them exactly.
constexpr int32_t kSpeedTenths = 10;

}  // namespace

void CNMovieController::_changeSpeed(int32_t direction, bool feedback) {
    CNMovieView* view = movieView();
    if (!view) return;
    const int32_t minimum = static_cast<int32_t>(kMinimumSpeed * kSpeedTenths);
    const int32_t maximum = static_cast<int32_t>(kMaximumSpeed * kSpeedTenths);
    const int32_t now = static_cast<int32_t>(std::lround(view->speed() * kSpeedTenths));
    const int32_t tenths =
        direction == 0 ? kSpeedTenths : std::clamp(now + (direction < 0 ? -1 : 1), minimum, maximum);
    view->setSpeed(static_cast<double>(tenths) / kSpeedTenths);
    CN_TRACE(QStringLiteral("CNMovieController: speed %1").arg(view->speed(), 0, 'f', 1));
    if (feedback) {
        postFeedback(CNStringWithFormat(CNLocalizedString(QT_TRANSLATE_NOOP("Localizable", "Speed: %@×")),
                                        {QString::number(view->speed(), 'f', 1)}));
    }
}

void CNMovieController::_stepChapter(int32_t direction, bool feedback) {
    CNMovieView* view = movieView();
    CNMovieChapters* chapters = view ? view->chapters() : nullptr;
    if (!chapters) return;
    const int32_t index = chapters->step(direction);
    if (!feedback) return;
    postFeedback(index < 0 ? CNLocalizedString(QT_TRANSLATE_NOOP("Localizable", "Chapters: None"))
                           : chapters->infoAsString(index));
}

void CNMovieController::_goToChapter(int32_t index, bool feedback) {
    CNMovieView* view = movieView();
    CNMovieChapters* chapters = view ? view->chapters() : nullptr;
    if (!chapters || !chapters->goTo(index)) return;
    if (feedback) postFeedback(chapters->infoAsString(index));
}

void CNMovieController::_saveScreenshot(bool withSubtitles, bool feedback) {
    CNMovieView* view = movieView();
    CNMovie* movie = view ? view->movie() : nullptr;
    if (!movie) {
        if (feedback)
            postFeedback(CNLocalizedString(QT_TRANSLATE_NOOP("Localizable", "Screenshot: No Picture")));
        return;
    }
    const int32_t seconds = movie->timeInSeconds();
    QString name = platform::FileNames::forDisplay(QFileInfo(movie->URL().path()).completeBaseName());
    if (name.isEmpty()) name = QStringLiteral("Cinelle");
    name += QString::asprintf(" %d-%02d-%02d", seconds / 3600, (seconds % 3600) / 60, seconds % 60);
    if (withSubtitles)
        name += QStringLiteral(" ") + CNLocalizedString(QT_TRANSLATE_NOOP("Localizable", "subtitles"));
    const QString folder = _host ? _host->screenshotFolder() : QString();
    // With subtitles: mpv draws its own tracks in, and the player's own views are drawn over
    // the frame as they are now, at the movie's size.
    platform::MovieScreenshots::Compose compose;
    CNSubtitlesController* subtitles = withSubtitles && _host ? _host->subtitles() : nullptr;
    if (const QSize size = view->naturalSize().toSize(); subtitles && !size.isEmpty()) {
        CNOverlaySnapshot views = subtitles->viewsSnapshot(size);
        if (!views.isEmpty()) compose = [views = std::move(views)](QImage& frame) { views.drawOver(frame); };
    }
    // Answered once the file is written: the overlay is the process's, the controller may
    // have gone by then.
    view->screenshots()->save(
        withSubtitles, folder, name, std::move(compose),
        [feedback](const QString& path, const QString& error) {
            if (!feedback) return;
            CNFeedbackOverlay::sharedFeedbackOverlay()->postFeedback(
                path.isEmpty() ? CNStringWithFormat(CNLocalizedString(QT_TRANSLATE_NOOP(
                                                        "Localizable", "Screenshot failed: %@")),
                                                    {error})
                               : CNStringWithFormat(
                                     CNLocalizedString(QT_TRANSLATE_NOOP("Localizable", "Screenshot: %@")),
                                     {QFileInfo(path).fileName()}));
        });
}

bool CNMovieController::_keyScreenshot(const KeyPress& key) {
    if (!key.repeat) _saveScreenshot(key.shift, true);
    return true;
}

bool CNMovieController::_keySpeed(const KeyPress& key, int32_t direction) {
    if (!key.repeat || direction != 0) _changeSpeed(direction, true);
    return true;
}

bool CNMovieController::_keyChapter(const KeyPress& key, int32_t direction) {
    if (!key.repeat) _stepChapter(direction, true);
    return true;
}

void CNMovieController::fillChaptersMenu(QMenu* menu) {
    if (!menu) return;
    menu->clear();
    CNMovieView* view = movieView();
    CNMovieChapters* chapters = view ? view->chapters() : nullptr;
    if (!chapters || chapters->count() == 0) {
        menu->addAction(CNLocalizedString(QT_TRANSLATE_NOOP("Localizable", "No Chapters")))
            ->setEnabled(false);
        return;
    }
    const int32_t current = chapters->current();
    for (int32_t index = 0; index < chapters->count(); ++index) {
        QAction* item = menu->addAction(chapters->title(index));
        setMenuCommand(item, kCNMenuGoToChapter, index);
        item->setCheckable(true);
        item->setChecked(index == current);
    }
}
