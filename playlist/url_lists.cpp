#include "playlist/url_lists.h"

#include <QDir>
#include <QFileInfo>
#include <QMimeDatabase>

namespace CNURLLists {
namespace {

// Depth first, entries in name order, descending into a folder where it is met. Links to
// folders are neither entered nor kept, so a link pointing back up cannot make the walk endless.
void walkFolder(const QString& folder, const QStringList& types, QList<QUrl>* out, int depth) {
    if (depth > 64) return;
    const QDir dir(folder);
    const QFileInfoList entries =
        dir.entryInfoList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden | QDir::System, QDir::Name);
    for (const QFileInfo& entry : entries) {
        if (!entry.exists()) continue;  // a dangling link
        if (entry.isDir()) {
            if (!entry.isSymLink()) walkFolder(entry.absoluteFilePath(), types, out, depth + 1);
            continue;
        }
        if (entry.isFile() && isFileOfType(entry.absoluteFilePath(), types))
            out->append(QUrl::fromLocalFile(entry.absoluteFilePath()));
    }
}

}  // namespace

QList<QUrl> urlsWithURLStrings(const QStringList& strings) {
    QList<QUrl> out;
    for (const QString& s : strings) {
        if (s.isEmpty()) continue;
        const QUrl url(s, QUrl::StrictMode);
        if (url.isValid() && !url.scheme().isEmpty()) out.append(url);
    }
    return out;
}

QList<QUrl> urlsWithPathStrings(const QStringList& paths, const QStringList& types) {
    QList<QUrl> out;
    for (const QString& path : paths) {
        const QFileInfo info(path);
        if (!info.exists()) continue;
        if (info.isDir()) {
            walkFolder(info.absoluteFilePath(), types, &out, 0);
        } else if (info.isFile() && isFileOfType(info.absoluteFilePath(), types)) {
            // Only regular files: opening a pipe or a device would block the player.
            out.append(QUrl::fromLocalFile(info.absoluteFilePath()));
        }
    }
    return out;
}

bool isFileOfType(const QString& path, const QStringList& types) {
    if (types.isEmpty()) return true;
    if (types.contains(QFileInfo(path).suffix().toLower())) return true;
    static const QMimeDatabase mimeDatabase;
    const QMimeType mime = mimeDatabase.mimeTypeForFile(path);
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
