#include "playlist/url_lists.h"

#include "platform/core/file_names.h"
#include "platform/core/log.h"

#include <QFile>
#include <QFileInfo>
#include <QMimeDatabase>

#include <algorithm>
#include <memory>

#include <sys/stat.h>

namespace CNURLLists {
namespace {

// Depth first, entries in name order, descending into a folder where it is met. Links to
// folders are neither entered nor kept, so a link pointing back up cannot make the walk endless.
void walkFolder(const QString& folder, const QStringList& types, QList<QUrl>* out, int depth) {
    if (depth > 64) return;
    // In name order, as QDir::Name sorts them.
    QStringList names = platform::FileNames::entries(folder);
    std::sort(names.begin(), names.end());
    for (const QString& name : names) {
        const QString path = folder + u'/' + name;
        struct stat st = {};
        if (!platform::FileNames::status(path, &st)) continue;  // a dangling link
        if (S_ISDIR(st.st_mode)) {
            struct stat link = {};
            if (platform::FileNames::status(path, &link, true) && !S_ISLNK(link.st_mode))
                walkFolder(path, types, out, depth + 1);
            continue;
        }
        if (S_ISREG(st.st_mode) && isFileOfType(path, types)) out->append(QUrl::fromLocalFile(path));
    }
}

// The type of the file at `path`; a name that is not UTF-8 is read by its bytes.
QMimeType mimeType(const QMimeDatabase& database, const QString& path) {
    if (!platform::FileNames::hasEscapes(path)) return database.mimeTypeForFile(path);
    QFile file;
    if (!platform::FileNames::openForReading(&file, path))
        return database.mimeTypeForFile(path, QMimeDatabase::MatchExtension);
    return database.mimeTypeForFileNameAndData(path, &file);
}

}  // namespace

QList<QUrl> urlsWithURLStrings(const QStringList& strings) {
    QList<QUrl> out;
    for (const QString& s : strings) {
        if (s.isEmpty()) continue;
        const QUrl url = platform::FileNames::urlFromText(s);
        if (url.isValid() && !url.scheme().isEmpty()) out.append(url);
    }
    return out;
}

QList<QUrl> urlsWithPathStrings(const QStringList& paths, const QStringList& types) {
    QList<QUrl> out;
    for (const QString& path : paths) {
        struct stat st = {};
        if (path.isEmpty() || !platform::FileNames::status(path, &st)) continue;
        const QString absolute = QFileInfo(path).absoluteFilePath();
        if (S_ISDIR(st.st_mode)) {
            walkFolder(absolute, types, &out, 0);
        } else if (S_ISREG(st.st_mode) && isFileOfType(absolute, types)) {
            out.append(QUrl::fromLocalFile(absolute));
        } else if (const QString why = whyNotAMovieFile(path); !why.isEmpty()) {
            // Only regular files: opening a pipe or a device would block the player.
            CN_ERROR(QStringLiteral("CNURLLists: \"%1\" is not a movie file (%2).").arg(path, why));
        }
    }
    return out;
}

QString whyNotAMovieFile(const QString& path) {
    struct stat st = {};
    if (!platform::FileNames::status(path, &st)) return {};
    if (S_ISFIFO(st.st_mode)) return QStringLiteral("a named pipe");
    if (S_ISCHR(st.st_mode) || S_ISBLK(st.st_mode)) return QStringLiteral("a device");
    if (S_ISSOCK(st.st_mode)) return QStringLiteral("a socket");
    return {};
}

bool isFileOfType(const QString& path, const QStringList& types) {
    if (types.isEmpty()) return true;
    if (types.contains(QFileInfo(path).suffix().toLower())) return true;
    static const QMimeDatabase mimeDatabase;
    const QMimeType mime = mimeType(mimeDatabase, path);
    if (!mime.isValid() || mime.isDefault()) return false;
    if (types.contains(QStringLiteral("'") + mime.name() + QStringLiteral("'"))) return true;
    for (const QString& alias : mime.aliases()) {
        if (types.contains(QStringLiteral("'") + alias + QStringLiteral("'"))) return true;
    }
    return false;
}

QString stringByAddingPercentEscapes(const QString& string) {
    return QString::fromLatin1(QUrl::toPercentEncoding(string, "!#$&'()*+,/:;=?@[]~%"));
}

}  // namespace CNURLLists
