#include "playlist/open_failure.h"

#include "platform/core/file_names.h"
#include "platform/core/localization.h"
#include "platform/movie/movie_engine.h"
#include "platform/window/panels.h"

#include <QDir>
#include <QFileInfo>

namespace {

struct Reason {
    int error;
    const char* key;
};

// One sentence per kind of failure; errors not listed read as "cannot be played".
constexpr Reason kReasons[] = {
    {platform::kMovieErrorFileNotFound, QT_TRANSLATE_NOOP("Localizable", "OpenFailedNotFound")},
    {platform::kMovieErrorPermission, QT_TRANSLATE_NOOP("Localizable", "OpenFailedNotReadable")},
    {platform::kMovieErrorNotAMovie, QT_TRANSLATE_NOOP("Localizable", "OpenFailedNotAMovie")},
    {platform::kMovieErrorNoMedia, QT_TRANSLATE_NOOP("Localizable", "OpenFailedNotAMovie")},
    {platform::kMovieErrorNetwork, QT_TRANSLATE_NOOP("Localizable", "OpenFailedNoAnswer")},
    {platform::kMovieErrorTimedOut, QT_TRANSLATE_NOOP("Localizable", "OpenFailedNoAnswer")},
    {platform::kMovieErrorServerNotFound, QT_TRANSLATE_NOOP("Localizable", "OpenFailedServerNotFound")},
    {platform::kMovieErrorInvalidURL, QT_TRANSLATE_NOOP("Localizable", "OpenFailedInvalidURL")},
};

QString fileName(const QUrl& url) {
    return platform::FileNames::forDisplay(QFileInfo(url.path()).fileName());
}

}  // namespace

QString CNOpenFailureReason(const QUrl& url, int error) {
    // A file that played before and fails now: whether it is still there says why.
    if (error == platform::kMovieErrorPlayback && url.isLocalFile()) {
        struct stat st = {};
        if (!platform::FileNames::status(url.toLocalFile(), &st))
            error = platform::kMovieErrorFileNotFound;
        else if (!platform::FileNames::isReadable(url.toLocalFile()))
            error = platform::kMovieErrorPermission;
    }
    for (const Reason& reason : kReasons) {
        if (reason.error == error) return CNLocalizedString(reason.key);
    }
    return CNLocalizedString(QT_TRANSLATE_NOOP("Localizable", "OpenFailedCannotPlay"));
}

QString CNOpenFailureCode(int error) {
    return QStringLiteral("error %1: %2").arg(error).arg(platform::movieErrorString(error));
}

namespace {

void alertCannotOpen(platform::Panels* panels, const QString& name, const QString& reason) {
    if (!panels) return;
    panels->runAlertPanel(
        CNStringWithFormat(
            //: Alert title. %@: the file name.
            CNLocalizedString(QT_TRANSLATE_NOOP("Localizable", "QTUnableToOpenFileError")), {name}),
        reason, CNLocalizedString(QT_TRANSLATE_NOOP("Localizable", "OK")), QString(), QString());
}

}  // namespace

void CNAlertOpenFailure(platform::Panels* panels, const QUrl& url, int error) {
    alertCannotOpen(panels, fileName(url), CNOpenFailureReason(url, error));
}

void CNAlertFolderWithoutMovies(platform::Panels* panels, const QString& path) {
    // Named as the shell completes it, with a slash at the end, too.
    const QString name = QDir(path).dirName();
    alertCannotOpen(panels, platform::FileNames::forDisplay(name.isEmpty() ? path : name),
                    CNLocalizedString(QT_TRANSLATE_NOOP("Localizable", "OpenFailedNoMoviesInFolder")));
}
