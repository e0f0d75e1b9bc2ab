#pragma once
// cinelle-subtool's `sync MOVIE SUBTITLE [--write OUT]`: the subtitles' timing found from the
// movie's speech (CNSynchroniseToSpeech), printed as one JSON line
// {"offset": S, "ratio": R, "score": X, "matched": true|false}; with --write, the file with
// every time t made t x R + S, in its own format, written atomically to OUT (only on a match).
// Exit status: 0 matched, 3 not matched, 1 a file that cannot be read or written.

#include <QString>

int runSyncCommand(const QString& moviePath, const QString& subtitlePath, const QString& writePath);
