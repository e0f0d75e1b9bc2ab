// cinelle: the full-screen movie player.

#include "app/app_controller.h"
#include "build_info.h"
#include "platform/core/application.h"
#include "platform/core/file_names.h"
#include "platform/core/localization.h"
#include "platform/core/log.h"
#include "platform/movie/movie_render_surface.h"
#include "platform/movie/movie_view_base.h"
#include "platform/system/single_instance.h"
#include "playlist/url_lists.h"

#include <QApplication>
#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QUrl>

#include <clocale>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>

#include <unistd.h>

namespace {

// Says `key`'s text (a format of one argument `argument`, if any) as a line on `stream`, in the
// user's language: the command line is answered before the application is made, so a core
// application of its own loads the translations for the moment.
void say(FILE* stream, int argc, char** argv, const char* key, const QString& argument = QString()) {
    QCoreApplication core(argc, argv);
    platform::installTranslations();
    const QString text = CNStringWithFormat(CNLocalizedString(key), {argument});
    std::fputs((text + u'\n').toUtf8().constData(), stream);
}

// The working folder as the file system names it (QDir::currentPath loses bytes that are not UTF-8).
QString workingFolder() {
    std::unique_ptr<char, decltype(&std::free)> folder(::getcwd(nullptr, 0), &std::free);
    return folder ? platform::FileNames::decode(folder.get()) : QDir::currentPath();
}

// Reads the command line into `paths` and `urls`: the exit status when the program ends
// there (--help, --version, an unknown option), else -1.
int readArguments(int argc, char** argv, QStringList* paths, QStringList* urls) {
    bool endOfOptions = false;
    for (int i = 1; i < argc; ++i) {
        const char* arg = argv[i];
        if (!endOfOptions && arg[0] == '-' && arg[1] != '\0') {
            if (std::strcmp(arg, "--") == 0) {
                endOfOptions = true;
            } else if (std::strcmp(arg, "-h") == 0 || std::strcmp(arg, "--help") == 0) {
                //: The answer to "cinelle --help": what the command takes, its options and main keys.
                say(stdout, argc, argv, QT_TRANSLATE_NOOP("Localizable", "CommandLineUsage"));
                return 0;
            } else if (std::strcmp(arg, "-v") == 0 || std::strcmp(arg, "--version") == 0) {
                std::printf("cinelle %s (build %d)\n", CINELLE_VERSION_STRING, CINELLE_BUILD_NUMBER);
                return 0;
            } else {
                //: %@ is the option as typed.
                say(stderr, argc, argv,
                    QT_TRANSLATE_NOOP("Localizable", "cinelle: unknown option %@ (try --help)"),
                    QString::fromLocal8Bit(arg));
                return 2;
            }
            continue;
        }
        // The bytes of a path as given: a name that is not UTF-8 keeps them (FileNames).
        const QString text = platform::FileNames::decode(arg);
        const QUrl url(text, QUrl::StrictMode);
        if (text.contains(QStringLiteral("://")) && !url.isLocalFile() && url.isValid() &&
            !url.scheme().isEmpty()) {
            *urls << text;
            continue;
        }
        const QString path = url.isLocalFile() ? url.toLocalFile() : text;
        *paths << QFileInfo(QFileInfo(path).isRelative() ? workingFolder() + u'/' + path : path)
                      .absoluteFilePath();
        // Said where the command was typed; the playlist logs them too.
        if (const QString why = CNURLLists::whyNotAMovieFile(paths->last()); !why.isEmpty())
            std::fprintf(stderr, "cinelle: %s is not a movie file (%s).\n", arg, qPrintable(why));
    }
    return -1;
}

}  // namespace

int main(int argc, char** argv) {
    // Start-up times for the trace, written once the settings say whether tracing is on.
    const double entered = platform::monotonicSeconds();
    QStringList paths, urls;
    if (const int status = readArguments(argc, argv, &paths, &urls); status >= 0) return status;

    QApplication app(argc, argv);
    const double applicationMade = platform::monotonicSeconds();
    // libmpv refuses to start unless numbers are formatted in the C locale.
    std::setlocale(LC_NUMERIC, "C");
    QApplication::setApplicationName(QStringLiteral("cinelle"));
    QApplication::setDesktopFileName(QStringLiteral("org.cinelle.player"));
    QApplication::setApplicationVersion(QStringLiteral(CINELLE_VERSION_STRING));
    QApplication::setQuitOnLastWindowClosed(false);
    platform::installTranslations();

    // A running player takes the files; while one answers, no second one starts.
    platform::SingleInstance instance;
    using HandOver = platform::SingleInstance::HandOver;
    HandOver handed = instance.handOver(paths, urls);
    const bool playHere = handed == HandOver::NoPlayer || handed == HandOver::NotOurs;
    if (playHere && !instance.listen() && instance.isHeldByAnotherPlayer())
        handed = instance.handOver(paths, urls);  // one started meanwhile
    if (handed == HandOver::Taken) return 0;
    if (handed == HandOver::Refused || handed == HandOver::NoAnswer || instance.isHeldByAnotherPlayer()) {
        std::fprintf(stderr, "cinelle: a running player did not take the files; they are not opened.\n");
        return 1;
    }
    // The renderer's probe answers while the player sets up; its answer is wanted once the window
    // shows.
    platform::startOpenGLProbe();

    CNAppController controller;
    CN_TRACE(QStringLiteral("cinelle: main() entered at monotonic %1").arg(platform::monotonicText(entered)));
    CN_TRACE(QStringLiteral("cinelle: application created at monotonic %1")
                 .arg(platform::monotonicText(applicationMade)));
    CN_TRACE(QStringLiteral("cinelle: controller created at monotonic %1")
                 .arg(platform::monotonicText(platform::monotonicSeconds())));
    // The window goes on screen and starts fading in while the picture's renderer sets up.
    platform::MovieViewBase::Presentation presentation;
    presentation.surfaceLater = true;
    controller.loadMainInterface(presentation);
    CN_TRACE(QStringLiteral("cinelle: main interface loaded at monotonic %1")
                 .arg(platform::monotonicText(platform::monotonicSeconds())));
    QObject::connect(
        &instance, &platform::SingleInstance::filesReceived,
        [](const QStringList& p, const QStringList& u) { platform::Application::shared()->openFiles(p, u); });
    return platform::Application::shared()->run(paths, urls);
}
