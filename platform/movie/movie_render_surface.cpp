#include "platform/movie/movie_render_surface.h"

#include "platform/movie/composed_render_surface.h"
#include "platform/core/log.h"
#include "platform/movie/movie_player.h"

#include <QCoreApplication>
#include <QFileInfo>
#include <QMetaObject>
#include <QOffscreenSurface>
#include <QOpenGLContext>
#include <QOpenGLFunctions>
#include <QPainter>
#include <QPointer>
#include <QProcess>
#include <QResizeEvent>
#include <QWidget>

#include <atomic>
#include <cstdlib>
#include <memory>

#include <mpv/render.h>
#include <mpv/render_gl.h>

namespace platform {

RenderSurface::~RenderSurface() {
    freeContext();
}

void RenderSurface::adoptContext(MpvRenderContext context, QObject* receiver) {
    freeContext();
    if (!context) return;
    _context = std::move(context);
    _receiver = receiver;
    CN_TRACE(QStringLiteral("MovieViewBase: %1 render context at monotonic %2")
                 .arg(kind() == kOpenGL ? QStringLiteral("OpenGL") : QStringLiteral("software"),
                      monotonicText(monotonicSeconds())));
    mpv_render_context_set_update_callback(_context.get(), &RenderSurface::onUpdate, this);
    _player->setRenderContextReady(true);
}

void RenderSurface::freeContext() {
    if (!_context) return;
    _context.reset();
    _player->setRenderContextReady(false);
}

void RenderSurface::onUpdate(void* data) {
    // Any thread: one queued call at a time.
    auto* self = static_cast<RenderSurface*>(data);
    if (!self->_updatePending.exchange(true))
        QMetaObject::invokeMethod(
            self->_receiver, [self] { self->processUpdate(); }, Qt::QueuedConnection);
}

void RenderSurface::processUpdate() {
    _updatePending = false;
    if (!_context) return;
    if (mpv_render_context_update(_context.get()) & MPV_RENDER_UPDATE_FRAME) {
        mpv_render_frame_info info{};
        mpv_render_param param{MPV_RENDER_PARAM_NEXT_FRAME_INFO, &info};
        if (mpv_render_context_get_info(_context.get(), param) >= 0 &&
            (info.flags & MPV_RENDER_FRAME_INFO_PRESENT) && !(info.flags & MPV_RENDER_FRAME_INFO_REDRAW))
            _videoFrameDue = true;
        frameDue();
    } else {
        ++_idleUpdates;
    }
}

void RenderSurface::didRender() {
    ++_renderedFrames;
    if (_videoFrameDue) _videoFrameRendered = true;
    _videoFrameDue = false;
}

void RenderSurface::didPresent() {
    if (!_videoFrameRendered) return;
    _videoFrameRendered = false;
    static bool firstFrameShown = false;
    if (firstFrameShown) return;
    firstFrameShown = true;
    CN_TRACE(
        QStringLiteral("CNMovieView: first frame at monotonic %1").arg(monotonicText(monotonicSeconds())));
}

namespace {

// mpv renders its present frame into `pixels` (rows `stride` bytes apart, 64-byte aligned).
void renderSoftwareFrame(mpv_render_context* context, const QSize& size, size_t stride, void* pixels) {
    int dimensions[2] = {size.width(), size.height()};
#if Q_BYTE_ORDER == Q_LITTLE_ENDIAN
    char format[] = "bgr0";  // QImage::Format_RGB32 in memory order
#else
    char format[] = "0rgb";
#endif
    mpv_render_param params[] = {
        {MPV_RENDER_PARAM_SW_SIZE, dimensions}, {MPV_RENDER_PARAM_SW_FORMAT, format},
        {MPV_RENDER_PARAM_SW_STRIDE, &stride},  {MPV_RENDER_PARAM_SW_POINTER, pixels},
        {MPV_RENDER_PARAM_INVALID, nullptr},
    };
    mpv_render_context_render(context, params);
}

size_t alignedStride(int width) {
    // mpv wants the rows 64-byte aligned.
    return (static_cast<size_t>(width) * 4 + 63) & ~static_cast<size_t>(63);
}

// Drawn in software: mpv renders into an image of the widget's size, which is painted.
class SoftwareRenderSurface : public QWidget, public RenderSurface {
  public:
    SoftwareRenderSurface(QWidget* parent, MoviePlayer* player) : QWidget(parent), RenderSurface(player) {
        setAttribute(Qt::WA_TransparentForMouseEvents);
        setAttribute(Qt::WA_OpaquePaintEvent);
        setFocusPolicy(Qt::NoFocus);
        if (!_player->mpvCore()) return;
        mpv_render_param params[] = {
            {MPV_RENDER_PARAM_API_TYPE, const_cast<char*>(MPV_RENDER_API_TYPE_SW)},
            {MPV_RENDER_PARAM_INVALID, nullptr},
        };
        int err = 0;
        MpvRenderContext context = createMpvRenderContext(_player->mpvCore(), params, &err);
        if (!context) {
            log(QStringLiteral("ERROR: MovieViewBase: no picture: %1")
                    .arg(QString::fromUtf8(mpv_error_string(err))));
            return;
        }
        adoptContext(std::move(context), this);
    }

    QWidget* widget() override { return this; }
    Kind kind() const override { return kSoftware; }

  protected:
    void resizeEvent(QResizeEvent* event) override {
        QWidget::resizeEvent(event);
        _dirty = true;
    }
    void paintEvent(QPaintEvent*) override {
        const QSize pixels = size() * devicePixelRatioF();
        if (hasRenderContext() && (_dirty || _image.size() != pixels)) render(pixels);
        QPainter painter(this);
        if (_image.isNull()) {
            painter.fillRect(rect(), Qt::black);
        } else {
            painter.drawImage(rect(), _image);
            // The window's backing store goes to the screen as this paint returns.
            didPresent();
        }
    }

  private:
    struct FreeDeleter {
        void operator()(uchar* p) const { std::free(p); }
    };

    void frameDue() override {
        _dirty = true;
        if (size().isEmpty() && !_warmedUp && hasNewVideoFrame()) warmUp();
        update();
    }
    // A frame that came before the view has a size (a file loaded ahead of its movie): mpv
    // renders it once, off screen, at the window's size, so that its scaler is set up before the
    // picture is shown. The frame stays due.
    void warmUp() {
        _warmedUp = true;
        const QSize pixels = window()->size() * devicePixelRatioF();
        if (pixels.isEmpty()) return;
        const size_t stride = alignedStride(pixels.width());
        std::unique_ptr<uchar, FreeDeleter> scratch(
            static_cast<uchar*>(std::aligned_alloc(64, stride * static_cast<size_t>(pixels.height()))));
        if (scratch) renderSoftwareFrame(context(), pixels, stride, scratch.get());
    }
    void render(const QSize& pixels) {
        _dirty = false;
        if (pixels.isEmpty()) {
            _image = QImage();
            return;
        }
        if (_image.size() != pixels) {
            const size_t stride = alignedStride(pixels.width());
            _buffer.reset(
                static_cast<uchar*>(std::aligned_alloc(64, stride * static_cast<size_t>(pixels.height()))));
            if (!_buffer) {
                log(QStringLiteral("ERROR: MovieViewBase: no memory for a %1x%2 picture. Memory full?")
                        .arg(pixels.width())
                        .arg(pixels.height()));
                _image = QImage();
                return;
            }
            _image = QImage(_buffer.get(), pixels.width(), pixels.height(), static_cast<qsizetype>(stride),
                            QImage::Format_RGB32);
            _stride = stride;
        }
        renderSoftwareFrame(context(), pixels, _stride, _buffer.get());
        didRender();
    }

    bool _dirty = true;
    bool _warmedUp = false;
    std::unique_ptr<uchar, FreeDeleter> _buffer;
    size_t _stride = 0;
    QImage _image;
};

}  // namespace

namespace {

struct OpenGLProbe {
    bool available = false;
    bool hardware = false;
};

bool isSoftwareRenderer(const QByteArray& renderer) {
    const QByteArray name = renderer.toLower();
    return name.contains("llvmpipe") || name.contains("softpipe") || name.contains("swrast") ||
           name.contains("software rasterizer") || name.contains("swr");
}

// The probe program: $CINELLE_GL_PROBE, else beside the program (a build folder), else where it
// is installed (libexec/cinelle/ beside the program's bin/).
QString probeProgram() {
    const QString given = qEnvironmentVariable("CINELLE_GL_PROBE");
    if (!given.isEmpty()) return given;
    const QString beside = QCoreApplication::applicationDirPath() + QStringLiteral("/cinelle-gl-probe");
    if (QFileInfo(beside).isExecutable()) return beside;
#ifdef CINELLE_LIBEXEC_FROM_BIN
    const QString installed = QCoreApplication::applicationDirPath() +
                              QStringLiteral("/" CINELLE_LIBEXEC_FROM_BIN "/cinelle-gl-probe");
    if (QFileInfo(installed).isExecutable()) return installed;
#endif
    return QString();
}

// The probe program, started at most once; null when there is none. The application owns it,
// so that it goes with the application's event loop.
QProcess* probeProcess() {
    static QPointer<QProcess> process = []() -> QProcess* {
        const QString program = probeProgram();
        if (program.isEmpty() || !QCoreApplication::instance()) return nullptr;
        auto* started = new QProcess(QCoreApplication::instance());
        started->setProcessChannelMode(QProcess::SeparateChannels);
        started->setStandardErrorFile(QProcess::nullDevice());
        started->start(program, QStringList());
        return started;
    }();
    return process.data();
}

// Runs the probe program; false when it could not answer (the probe is then made here).
bool probeInChild(OpenGLProbe* result) {
    QProcess* process = probeProcess();
    if (!process) return false;
    // A driver that hangs does not hold the player: the probe is then made here.
    if (!process->waitForFinished(10000) || process->exitStatus() != QProcess::NormalExit) {
        log(QStringLiteral("ERROR: RenderSurface: the OpenGL probe \"%1\" did not answer; probing here")
                .arg(process->program()));
        process->kill();
        return false;
    }
    const QByteArray output = process->readAllStandardOutput();
    result->available = process->exitCode() == 0 && output.startsWith("renderer: ");
    result->hardware = result->available && !isSoftwareRenderer(output.mid(10).trimmed());
    CN_TRACE(QStringLiteral("RenderSurface: OpenGL probe: %1").arg(QString::fromUtf8(output.trimmed())));
    return true;
}

void probeHere(OpenGLProbe* result) {
    QOpenGLContext context;
    if (!context.create()) return;
    QOffscreenSurface surface;
    surface.setFormat(context.format());
    surface.create();
    if (!surface.isValid() || !context.makeCurrent(&surface)) return;
    result->available = true;
    const auto* renderer = reinterpret_cast<const char*>(context.functions()->glGetString(GL_RENDERER));
    result->hardware = !isSoftwareRenderer(QByteArray(renderer ? renderer : ""));
    context.doneCurrent();
}

const OpenGLProbe& probeOpenGL() {
    // In a process of its own where the probe program is at hand: a software rasterizer's
    // driver, once loaded, stays with its threads and tens of megabytes, which a player that
    // draws in software then would carry for nothing.
    static const OpenGLProbe probe = [] {
        OpenGLProbe result;
        if (!probeInChild(&result)) probeHere(&result);
        return result;
    }();
    return probe;
}

}  // namespace

void startOpenGLProbe() {
    // Not needed when the environment chooses the renderer.
    const QByteArray chosen = qgetenv("CINELLE_RENDER").toLower();
    if (chosen != "opengl" && chosen != "software") probeProcess();
}

bool openGLAvailable() {
    return probeOpenGL().available;
}

bool openGLIsHardware() {
    return probeOpenGL().hardware;
}

RenderSurface* createRenderSurface(RenderSurface::Kind kind, QWidget* parent, MoviePlayer* player,
                                   std::function<void()> failed) {
    if (kind == RenderSurface::kOpenGL) return new ComposedRenderSurface(parent, player, std::move(failed));
    return new SoftwareRenderSurface(parent, player);
}

}  // namespace platform
