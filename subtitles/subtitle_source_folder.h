#pragma once
// CNSubtitleFolder: the listing of the folder the subtitle search reads, shared by the name-
// prefix rule and the wider search. The movies of a batch mostly share one folder: its listing
// (names sorted without regard to case) and the parsed names of its files are kept for a few
// seconds while the folder is unchanged, so that opening a batch from a large folder neither
// lists it nor parses its names once per movie. Main thread.

#include "subtitles/subtitle_source_names.h"

#include <QString>
#include <QStringList>

class CNSubtitleFolder {
  public:
    // The names in `folder` (every kind of entry, hidden ones too).
    static const QStringList& names(const QString& folder);
    // What the name of a file of the folder last listed says, from its name without extension.
    static const CNSubtitleName& parsedName(const QString& baseName);
};
