#include "subtitles/subtitles.h"

// SKELETON: no subtitle format is registered yet.

std::vector<std::shared_ptr<CNSubtitles>> CNSubtitles::subtitlesWithFilePath(const QString&, CNMovie*) { return {}; }

QStringList CNSubtitles::subtitleUnfilteredFileTypes() { return {}; }
