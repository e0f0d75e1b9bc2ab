// bench_picture_play: plays one movie full screen exactly as the player shows it (the
// application controller, the full-screen window with its fades, the movie view and its
// picture, the watch history), then quits when the movie ends, printing the frames mpv dropped.
//
//   bench_picture_play [--osd] [--opengl | --software] [--no-history] FILE
//
// --osd shows a styled text overlay ("Time: 0:00:05/0:00:20", the on-screen display's style)
// over the picture for the whole run, refreshed every second. --opengl and --software choose
// how the picture is drawn instead of the player's automatic choice. --no-history plays
// without the watch history (otherwise kept as the player keeps it, in $XDG_STATE_HOME). Used
// by bench/picture_play.sh; the movie is handed to the movie view the way the playlist does, so
// the run does not depend on it.

#include "app/app_controller.h"
#include "overlays/child_overlay.h"
#include "platform/core/application.h"
#include "platform/core/notification_center.h"
#include "platform/movie/movie_render_surface.h"
#include "platform/movie/movie_view_base.h"
#include "platform/window/gl_compositor.h"
#include "playback/full_screen_window.h"
#include "playback/movie.h"
#include "playback/movie_view.h"
#include "playlist/playlist_controller.h"
#include "settings/keys.h"
#include "settings/overlay_style.h"
#include "settings/user_defaults.h"

#include <QApplication>
#include <QFileInfo>
#include <QFontMetrics>
#include <QPainter>

#include <sys/resource.h>

#include <clocale>
#include <cstdio>
#include <cstring>
#include <functional>
#include <memory>

namespace {

QString clock(int seconds) {
    return QStringLiteral("%1:%2:%3")
        .arg(seconds / 3600)
        .arg((seconds / 60) % 60, 2, 10, QLatin1Char('0'))
        .arg(seconds % 60, 2, 10, QLatin1Char('0'));
}

// Text over the style's background, as the on-screen display draws it.
class TextView : public QWidget {
  public:
    TextView(QWidget* parent, const QFont& font, const QColor& color)
        : QWidget(parent), _font(font), _color(color) {
        setAttribute(Qt::WA_TransparentForMouseEvents);
    }
    void setText(const QString& text) {
        _text = text;
        update();
    }

  protected:
    void paintEvent(QPaintEvent*) override {
        QPainter painter(this);
        painter.setFont(_font);
        painter.setPen(QColor(0, 0, 0, 200));
        painter.drawText(rect().translated(2, 2), Qt::AlignCenter, _text);
        painter.setPen(_color);
        painter.drawText(rect(), Qt::AlignCenter, _text);
    }

  private:
    QFont _font;
    QColor _color;
    QString _text;
};

// A playlist that hands its batches on instead of opening them.
class BatchPlaylist : public CNPlaylistController {
  public:
    BatchPlaylist(CNPlaylistHost* host, std::function<void(const QList<QUrl>&)> open)
        : CNPlaylistController(host, nullptr), _open(std::move(open)) {}
    bool addURLs(const QList<QUrl>& urls, bool, bool, Added then) override {
        _open(urls);
        if (then) then(!urls.isEmpty());
        return !urls.isEmpty();
    }

  private:
    std::function<void(const QList<QUrl>&)> _open;
};

class TimeOverlay : public CNChildOverlay {
  public:
    explicit TimeOverlay(platform::Window* parent) : CNChildOverlay(parent, CNOSDOverlayStyle) {
        auto style = CNOverlayStyleDefaults::overlayStyleDefaultsWithKey(CNOSDOverlayStyle);
        _font = QFont(style ? style->textFontName() : QString());
        _font.setPixelSize(style && style->textFontSize() > 0 ? style->textFontSize() : 24);
        _text = new TextView(contentView(), _font, style ? style->textColor() : QColor(Qt::white));
        _text->show();
        _observers.add(CNMovieInterestingTimeNotification, [this](const platform::Notification& n) {
            if (auto* movie = n.objectAs<CNMovie>())
                setTime(movie->timeInSeconds(), movie->durationInSeconds());
        });
        setTime(0, 0);
    }
    void setTime(int seconds, int duration) {
        const QString text = QStringLiteral("Time: %1/%2").arg(clock(seconds), clock(duration));
        if (text == _string) return;
        _string = text;
        _text->setText(text);
        contentSizeChanged(nullptr);
    }
    QSizeF contentSize() override {
        const QSize size = QFontMetrics(_font).size(Qt::TextSingleLine, _string);
        return QSizeF(size.width() + 4, size.height() + 2);
    }
    void adoptNewOverlayFrame(const QRectF& frame) override {
        const QRectF content = adjustForBackgroundStyle(QRectF(0, 0, 0, 0));
        const double growth = -content.x();
        _text->setGeometry(
            QRectF(growth, growth, frame.width() - 2 * growth, frame.height() - 2 * growth).toRect());
    }

  private:
    QFont _font;
    TextView* _text = nullptr;
    QString _string;
    platform::Observers _observers;
};

// User + system seconds of the process so far; -1 when they cannot be read.
double cpuSeconds() {
    rusage usage{};
    if (getrusage(RUSAGE_SELF, &usage) != 0) return -1;
    return double(usage.ru_utime.tv_sec + usage.ru_stime.tv_sec) +
           double(usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e6;
}

// A player that has run before: no first-start questions, no donation prompt, no version
// check at launch (the settings live in the benchmark's scratch folder).
void settleAsAPlayerThatHasRun() {
    auto* defaults = CNUserDefaults::standardUserDefaults();
    defaults->setInteger(
        CNAppController::objectForInfoDictionaryKey(QStringLiteral("CFBundleVersion")).toInt(),
        CNLastVersionSeen);
    defaults->setBool(false, CNAskDonation);
    defaults->setBool(false, CNNewVersionShouldCheck);
}

}  // namespace

int main(int argc, char** argv) {
    bool osd = false, software = false, opengl = false, history = true;
    const char* file = nullptr;
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "--osd") == 0) {
            osd = true;
        } else if (std::strcmp(argv[i], "--software") == 0) {
            software = true;
        } else if (std::strcmp(argv[i], "--opengl") == 0) {
            opengl = true;
        } else if (std::strcmp(argv[i], "--no-history") == 0) {
            history = false;
        } else {
            file = argv[i];
        }
    }
    if (!file) {
        std::fprintf(stderr,
                     "usage: bench_picture_play [--osd] [--opengl | --software] [--no-history] FILE\n");
        return 2;
    }

    QApplication app(argc, argv);
    std::setlocale(LC_NUMERIC, "C");
    QApplication::setQuitOnLastWindowClosed(false);
    platform::MovieViewBase::Presentation presentation;
    if (software) presentation.renderMode = platform::MovieViewBase::kRenderSoftware;
    if (opengl) presentation.renderMode = platform::MovieViewBase::kRenderOpenGL;

    settleAsAPlayerThatHasRun();

    // The batch of the command line is opened here, as one movie, not by the playlist.
    std::function<void(const QList<QUrl>& urls)> openBatch;
    CNAppController controller([&openBatch](CNPlaylistHost* host) -> std::unique_ptr<CNPlaylistController> {
        return std::make_unique<BatchPlaylist>(host,
                                               [&openBatch](const QList<QUrl>& urls) { openBatch(urls); });
    });
    controller.setKeepsWatchHistory(history);
    controller.loadMainInterface(presentation);
    CNMovieView* view = controller.movieView();
    std::unique_ptr<CNMovie> movie;
    std::unique_ptr<TimeOverlay> overlay;
    long long dropped = 0;
    platform::Observers observers;
    openBatch = [&](const QList<QUrl>& urls) {
        if (urls.isEmpty() || !(movie = CNMovie::movieWithURL(urls.first(), true))) {
            std::fprintf(stderr, "bench_picture_play: cannot open %s\n", file);
            platform::Application::shared()->terminate();
            return;
        }
        platform::NotificationCenter::defaultCenter().postNotificationName(CNPlaylistMovieChangedNotification,
                                                                           movie.get());
        view->start();
        if (osd) {
            overlay = std::make_unique<TimeOverlay>(controller.window());
            overlay->show();
        }
    };
    int rendered = 0, presented = 0;
    double cpuAtEnd = -1;  // user + system seconds of the process when the movie ended
    observers.add(CNMovieCompleteNotification, [&](const platform::Notification&) {
        cpuAtEnd = cpuSeconds();
        dropped = view->player()->droppedFrameCount();
        if (platform::RenderSurface* surface = view->renderSurface()) rendered = surface->renderedFrames();
        if (auto* compositor = platform::GLCompositor::forTopLevel(controller.window()->widget(), false))
            presented = compositor->composedFrames();
        platform::Application::shared()->terminate();
    });
    const int status =
        platform::Application::shared()->run({QFileInfo(QString::fromLocal8Bit(file)).absoluteFilePath()});
    std::printf("dropped frames: %lld\n", dropped);
    // Movie frames rendered, and presentations of the composed window (OpenGL path).
    std::printf("rendered frames: %d, presentations: %d\n", rendered, presented);
    // The CPU time up to the movie's end, the quit sequence left out.
    std::printf("cpu at end of movie: %.3f\n", cpuAtEnd);
    overlay.reset();
    return status;
}
