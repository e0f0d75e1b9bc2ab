// Writes the desktop entry, with the MIME types of the document types the player opens.
// Usage: cinelle-desktop-entry OUTPUT

#include "platform/bundle.h"

#include <QCoreApplication>
#include <QSaveFile>

#include <cstdio>

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    if (argc != 2) {
        std::fprintf(stderr, "usage: cinelle-desktop-entry OUTPUT\n");
        return 2;
    }
    const QStringList mimeTypes = platform::Bundle::documentMimeTypes();
    if (mimeTypes.isEmpty()) {
        std::fprintf(stderr, "cinelle-desktop-entry: no document types in the information list\n");
        return 1;
    }
    QByteArray entry =
        "[Desktop Entry]\n"
        "Type=Application\n"
        "Name=Cinelle\n"
        "GenericName=Movie Player\n"
        "Comment=Play movies full screen, one after the other\n"
        "Exec=cinelle %U\n"
        "Icon=org.cinelle.player\n"
        "Terminal=false\n"
        "Categories=AudioVideo;Video;Player;\n"
        "Keywords=movie;video;player;subtitles;fullscreen;\n";
    entry += "MimeType=" + mimeTypes.join(u';').toUtf8() + ";\n";
    QSaveFile out(QString::fromLocal8Bit(argv[1]));
    if (!out.open(QIODevice::WriteOnly) || out.write(entry) != entry.size() || !out.commit()) {
        std::fprintf(stderr, "cinelle-desktop-entry: cannot write %s\n", argv[1]);
        return 1;
    }
    return 0;
}
