// Writes the desktop integration files that carry the document types the player opens.
// Usage: cinelle-desktop-entry OUTPUT
//            writes the desktop entry, its MimeType line listing the document types' MIME types;
//        cinelle-desktop-entry --metainfo TEMPLATE OUTPUT
//            copies the AppStream metainfo TEMPLATE to OUTPUT with its marker line
//            "<!-- document media types -->" replaced by one <mediatype> element per MIME type,
//            indented as the marker was.

#include "platform/core/bundle.h"

#include <QCoreApplication>
#include <QFile>
#include <QSaveFile>

#include <cstdio>
#include <cstring>

namespace {

const char kMediaTypesMarker[] = "<!-- document media types -->";

// Exec takes local paths (%F): file managers hand remote files over through their mounted
// paths, so the subtitle files beside a movie are found in its folder as for any local movie.
QByteArray desktopEntry(const QStringList& mimeTypes) {
    QByteArray entry =
        "[Desktop Entry]\n"
        "Type=Application\n"
        "Name=Cinelle\n"
        "GenericName=Movie Player\n"
        "Comment=Play movies full screen, one after the other\n"
        "Exec=cinelle %F\n"
        "Icon=org.cinelle.player\n"
        "Terminal=false\n"
        "Categories=AudioVideo;Video;Player;\n"
        "Keywords=movie;video;player;subtitles;fullscreen;\n";
    entry += "MimeType=" + mimeTypes.join(u';').toUtf8() + ";\n";
    return entry;
}

// The template with its marker line replaced; empty when the template has no marker line.
QByteArray metainfo(const QByteArray& templateText, const QStringList& mimeTypes) {
    const int marker = templateText.indexOf(kMediaTypesMarker);
    if (marker < 0) return {};
    const int lineStart = templateText.lastIndexOf('\n', marker) + 1;
    const QByteArray indent = templateText.mid(lineStart, marker - lineStart);
    if (!indent.trimmed().isEmpty()) return {};
    QByteArray elements;
    for (const QString& type : mimeTypes) {
        if (!elements.isEmpty()) elements += '\n' + indent;
        elements += "<mediatype>" + type.toHtmlEscaped().toUtf8() + "</mediatype>";
    }
    QByteArray text = templateText;
    text.replace(marker, int(std::strlen(kMediaTypesMarker)), elements);
    return text;
}

bool writeFile(const char* path, const QByteArray& text) {
    QSaveFile out(QString::fromLocal8Bit(path));
    if (!out.open(QIODevice::WriteOnly) || out.write(text) != text.size() || !out.commit()) {
        std::fprintf(stderr, "cinelle-desktop-entry: cannot write %s\n", path);
        return false;
    }
    return true;
}

}  // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    const bool forMetainfo = argc == 4 && std::strcmp(argv[1], "--metainfo") == 0;
    if (argc != 2 && !forMetainfo) {
        std::fprintf(stderr,
                     "usage: cinelle-desktop-entry OUTPUT\n"
                     "       cinelle-desktop-entry --metainfo TEMPLATE OUTPUT\n");
        return 2;
    }
    const QStringList mimeTypes = platform::Bundle::documentMimeTypes();
    if (mimeTypes.isEmpty()) {
        std::fprintf(stderr, "cinelle-desktop-entry: no document types in the information list\n");
        return 1;
    }
    if (!forMetainfo) return writeFile(argv[1], desktopEntry(mimeTypes)) ? 0 : 1;

    QFile templateFile(QString::fromLocal8Bit(argv[2]));
    if (!templateFile.open(QIODevice::ReadOnly)) {
        std::fprintf(stderr, "cinelle-desktop-entry: cannot read %s\n", argv[2]);
        return 1;
    }
    const QByteArray text = metainfo(templateFile.readAll(), mimeTypes);
    if (text.isEmpty()) {
        std::fprintf(stderr, "cinelle-desktop-entry: %s has no line \"%s\"\n", argv[2], kMediaTypesMarker);
        return 1;
    }
    return writeFile(argv[3], text) ? 0 : 1;
}
