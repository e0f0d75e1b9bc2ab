#pragma once
// Why a movie cannot be opened or played, in the viewer's words: not found, not readable, not a
// movie this player can play, refused or unanswered by its server, or said by the server not
// to exist. The error numbers behind them go into the log line only. Main thread.

#include <QString>
#include <QUrl>

namespace platform {
class Panels;
}

// The sentence for `error` (a platform::MovieError) met while opening or playing `url`.
QString CNOpenFailureReason(const QUrl& url, int error);

// The log line's part naming the error: "error -43: file not found".
QString CNOpenFailureCode(int error);

// Shows the alert "“name” cannot be opened." with the reason for `error`; `panels` may be null
// (then nothing is shown).
void CNAlertOpenFailure(platform::Panels* panels, const QUrl& url, int error);

// Shows the same alert for the folder at `path`, named to be opened, that holds no movie this
// player can play (it is empty, or nothing in it is a movie).
void CNAlertFolderWithoutMovies(platform::Panels* panels, const QString& path);
