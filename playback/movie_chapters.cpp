#include "playback/movie_chapters.h"

#include "platform/core/localization.h"
#include "playback/movie.h"
#include "playback/movie_view.h"

#include <algorithm>
#include <cmath>

CNMovieChapters::CNMovieChapters(CNMovieView* view) : _view(view), _chapters(view->player()) {}

int32_t CNMovieChapters::current() const {
    const CNMovie* movie = _view->movie();
    if (!movie || movie->timeScale() <= 0) return -1;
    return _chapters.chapterAt(static_cast<double>(_view->time()) / movie->timeScale());
}

int32_t CNMovieChapters::step(int32_t direction) {
    if (count() == 0) return -1;
    const int32_t target = std::clamp(current() + (direction < 0 ? -1 : 1), 0, count() - 1);
    goTo(target);
    return target;
}

bool CNMovieChapters::goTo(int32_t index) {
    CNMovie* movie = _view->movie();
    if (!movie || index < 0 || index >= count()) return false;
    const double start = _chapters.chapters().at(index).seconds;
    _view->setTime(static_cast<int32_t>(std::lround(start * movie->timeScale())));
    return true;
}

QString CNMovieChapters::title(int32_t index) const {
    if (index < 0 || index >= count()) return {};
    const QString named = _chapters.chapters().at(index).title;
    if (!named.isEmpty()) return named;
    return CNStringWithFormat(CNLocalizedString(QT_TRANSLATE_NOOP("Localizable", "Chapter %@")),
                              {QString::number(index + 1)});
}

QString CNMovieChapters::infoAsString(int32_t index) const {
    if (index < 0 || index >= count()) return {};
    const QString place = QStringLiteral("%1/%2").arg(index + 1).arg(count());
    const QString named = _chapters.chapters().at(index).title;
    if (named.isEmpty())
        return CNStringWithFormat(CNLocalizedString(QT_TRANSLATE_NOOP("Localizable", "Chapter %@")), {place});
    return CNStringWithFormat(CNLocalizedString(QT_TRANSLATE_NOOP("Localizable", "Chapter %@: %@")),
                              {place, named});
}
