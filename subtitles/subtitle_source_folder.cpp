#include "subtitles/subtitle_source_folder.h"

#include <QDateTime>
#include <QDir>
#include <QDirIterator>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QHash>

#include <algorithm>

namespace {

struct Listing {
    QString folder;
    QDateTime modified;
    QElapsedTimer age;
    QStringList names;
    QHash<QString, CNSubtitleName> parsed;
};

Listing& cached() {
    static Listing listing;
    return listing;
}

constexpr qint64 kKeepMs = 5000;

}  // namespace

const QStringList& CNSubtitleFolder::names(const QString& folder) {
    Listing& listing = cached();
    const QDateTime modified = QFileInfo(folder).lastModified();
    if (listing.folder == folder && listing.modified == modified && listing.age.isValid() &&
        listing.age.elapsed() < kKeepMs)
        return listing.names;
    listing.folder = folder;
    listing.modified = modified;
    listing.age.start();
    listing.names.clear();
    listing.parsed.clear();
    QDirIterator entries(folder, QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot);
    while (entries.hasNext()) {
        entries.next();
        listing.names << entries.fileName();
    }
    std::sort(listing.names.begin(), listing.names.end(), [](const QString& a, const QString& b) {
        const int c = a.compare(b, Qt::CaseInsensitive);
        return c != 0 ? c < 0 : a < b;
    });
    return listing.names;
}

const CNSubtitleName& CNSubtitleFolder::parsedName(const QString& baseName) {
    Listing& listing = cached();
    auto found = listing.parsed.find(baseName);
    if (found == listing.parsed.end())
        found = listing.parsed.insert(baseName, CNSubtitleName::parse(baseName));
    return *found;
}
