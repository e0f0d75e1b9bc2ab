#include "playlist/url_lists.h"

#include "platform/core/log.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QMimeDatabase>

#include <memory>

#include <dirent.h>
#include <sys/stat.h>

namespace CNURLLists {
namespace {

// Depth first, entries in name order, descending into a folder where it is met. Links to
// folders are neither entered nor kept, so a link pointing back up cannot make the walk endless.
// Logs the entries of `folder` whose names are not UTF-8: the folder listing leaves them out,
// and a name the player cannot hold is a file it cannot open.
void reportNamesNotUTF8(const QString& folder) {
    const QByteArray path = QFile::encodeName(folder);
    std::unique_ptr<DIR, int (*)(DIR*)> dir(::opendir(path.constData()), &::closedir);
    if (!dir) return;
    while (const dirent* entry = ::readdir(dir.get())) {
        const QByteArray name(entry->d_name);
        if (QFile::encodeName(QFile::decodeName(name)) == name) continue;
        CN_ERROR(QStringLiteral("CNURLLists: \"%1/%2\" cannot be opened: its name is not UTF-8.")
                     .arg(folder, QFile::decodeName(name)));
    }
}

void walkFolder(const QString& folder, const QStringList& types, QList<QUrl>* out, int depth) {
    if (depth > 64) return;
    reportNamesNotUTF8(folder);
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
            out.append(QUrl::fromLocalFile(info.absoluteFilePath()));
        } else if (const QString why = whyNotAMovieFile(path); !why.isEmpty()) {
            // Only regular files: opening a pipe or a device would block the player.
            CN_ERROR(QStringLiteral("CNURLLists: \"%1\" is not a movie file (%2).").arg(path, why));
        }
    }
    return out;
}

QString whyNotAMovieFile(const QString& path) {
    struct stat st = {};
    if (::stat(QFile::encodeName(path).constData(), &st) != 0) return {};
    if (S_ISFIFO(st.st_mode)) return QStringLiteral("a named pipe");
    if (S_ISCHR(st.st_mode) || S_ISBLK(st.st_mode)) return QStringLiteral("a device");
    if (S_ISSOCK(st.st_mode)) return QStringLiteral("a socket");
    return {};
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
