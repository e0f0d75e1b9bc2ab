#include "platform/movie/movie_render_surface.h"

#include "platform/core/log.h"
#include "platform/movie/composed_render_surface.h"
#include "platform/movie/movie_player.h"

#include <QBackingStore>
#include <QCoreApplication>
#include <QFileInfo>
#include <QMetaObject>
#include <QOffscreenSurface>
#include <QOpenGLContext>
#include <QOpenGLFunctions>
#include <QPaintEvent>
#include <QPainter>
#include <QPointer>
#include <QProcess>
#include <QResizeEvent>
#include <QWidget>
#include <QWindow>

#include <atomic>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <optional>
#include <vector>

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

// Where the surface lies in the window's backing store, when mpv can render its whole picture
// straight into it: a 32-bit image without alpha (one whose painted regions are not cleared
// first), not shared, at device pixel ratio 1, whose rows the surface spans from edge to edge
// (mpv may write past a row's end, into what other widgets drew), 64-byte aligned.
struct BackingStoreTarget {
    QImage* image = nullptr;
    int top = 0;  // the surface's first row in the image
};

// Whether a window's backing store of `format` shows its pixels as they are, alpha left out,
// and is not cleared where it is painted: an image without alpha, or (as Qt makes it for an
// opaque window, for faster painting) the same pixels with an alpha byte no one reads.
bool opaqueFormat(QWidget* window, QImage::Format format) {
    if (format == QImage::Format_RGB32) return true;
    const QWindow* handle = window->windowHandle();
    return format == QImage::Format_ARGB32_Premultiplied && handle && !handle->format().hasAlpha() &&
           !window->testAttribute(Qt::WA_TranslucentBackground);
}

BackingStoreTarget backingStoreTarget(QWidget* widget) {
    QBackingStore* store = widget->backingStore();
    QPaintDevice* device = store ? store->paintDevice() : nullptr;
    if (!device || device->devType() != QInternal::Image || widget->devicePixelRatioF() != 1.0) return {};
    auto* image = static_cast<QImage*>(device);
    const QPoint at = widget->mapTo(widget->window(), QPoint(0, 0));
    const size_t stride = static_cast<size_t>(image->bytesPerLine());
    if (!opaqueFormat(widget->window(), image->format()) || !image->isDetached() || at.x() != 0 ||
        widget->width() != image->width() || stride != static_cast<size_t>(image->width()) * 4 ||
        stride % 64 != 0 || at.y() < 0 || at.y() + widget->height() > image->height())
        return {};
    const auto first = reinterpret_cast<uintptr_t>(image->constBits()) + stride * static_cast<size_t>(at.y());
    if (first % 64 != 0) return {};
    return {image, at.y()};
}

// What the widgets over `surface` cover of it, in its coordinates: the region they paint over
// the picture after it. Null when one of them is opaque: Qt then repaints it without the
// picture under it, and the backing store would no longer hold the picture there.
std::optional<QRegion> regionUnderWidgetsAbove(QWidget* surface) {
    QRegion covered;
    const QPoint origin = surface->mapTo(surface->window(), QPoint(0, 0));
    const QRect area(origin, surface->size());
    std::vector<QWidget*> pending{surface->window()};
    while (!pending.empty()) {
        QWidget* parent = pending.back();
        pending.pop_back();
        for (QObject* o : parent->children()) {
            auto* w = qobject_cast<QWidget*>(o);
            if (!w || w == surface || w->isWindow() || !w->isVisible()) continue;
            if (w->isAncestorOf(surface)) {
                pending.push_back(w);
                continue;
            }
            // Children are clipped to their parent: the widget's rectangle holds them too.
            const QRect r = QRect(w->mapTo(surface->window(), QPoint(0, 0)), w->size()) & area;
            if (r.isEmpty()) continue;
            if (w->testAttribute(Qt::WA_OpaquePaintEvent) || w->autoFillBackground()) return std::nullopt;
            covered += r.translated(-origin);
        }
    }
    return covered;
}

// Drawn in software: mpv renders into an image of the widget's size, which is painted; or,
// where the paint of a new frame covers the whole widget and the window's backing store
// allows it (backingStoreTarget), straight into the backing store, saving a copy of the
// whole picture per frame. The image then keeps only what the widgets over the picture
// cover (copied from the backing store before they paint over it): elsewhere the backing
// store holds the picture as mpv rendered it, and a later partial repaint (an overlay fading
// over the paused picture) first takes what it needs from there into the image.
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
    int backingStoreFrames() const override { return _backingStoreFrames; }

  protected:
    void resizeEvent(QResizeEvent* event) override {
        QWidget::resizeEvent(event);
        _dirty = true;
    }
    void paintEvent(QPaintEvent* event) override {
        const QSize pixels = size() * devicePixelRatioF();
        if (hasRenderContext() && (_dirty || _image.size() != pixels)) {
            if (event->region() == QRegion(rect()) && renderIntoBackingStore(pixels)) {
                didPresent();
                return;
            }
            render(pixels);
        } else if (_inBackingStore && event->region() == QRegion(rect())) {
            // All of it again with no new frame (the window exposed, its backing store perhaps
            // made anew): mpv draws the picture again, as for a new size.
            render(pixels);
        } else if (_inBackingStore) {
            keepFromBackingStore(event->region());
        }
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
    // The image of `pixels`, made if it has another size; false (and no image) without memory.
    bool makeImage(const QSize& pixels) {
        if (_image.size() == pixels) return true;
        const size_t stride = alignedStride(pixels.width());
        _buffer.reset(
            static_cast<uchar*>(std::aligned_alloc(64, stride * static_cast<size_t>(pixels.height()))));
        if (!_buffer) {
            log(QStringLiteral("ERROR: MovieViewBase: no memory for a %1x%2 picture. Memory full?")
                    .arg(pixels.width())
                    .arg(pixels.height()));
            _image = QImage();
            return false;
        }
        _image = QImage(_buffer.get(), pixels.width(), pixels.height(), static_cast<qsizetype>(stride),
                        QImage::Format_RGB32);
        _stride = stride;
        return true;
    }
    void render(const QSize& pixels) {
        _dirty = false;
        _inBackingStore = false;
        if (pixels.isEmpty()) {
            _image = QImage();
            return;
        }
        if (!makeImage(pixels)) return;
        renderSoftwareFrame(context(), pixels, _stride, _buffer.get());
        didRender();
    }
    // mpv renders the new frame straight into the window's backing store, when it can (the
    // paint covers the whole surface); the image keeps what the widgets above cover.
    bool renderIntoBackingStore(const QSize& pixels) {
        const BackingStoreTarget target = backingStoreTarget(this);
        // The paint goes into the backing store where the surface lies there (not into an
        // image the widget is rendered to).
        QPoint offset;
        if (!target.image || pixels.isEmpty() || redirected(&offset) != target.image ||
            offset != QPoint(0, -target.top))
            return false;
        const std::optional<QRegion> covered = regionUnderWidgetsAbove(this);
        if (!covered || !makeImage(pixels)) return false;
        _dirty = false;
        const size_t stride = static_cast<size_t>(target.image->bytesPerLine());
        // Not bits(): the image is not shared (backingStoreTarget), and must not be detached.
        auto* first =
            const_cast<uchar*>(target.image->constBits()) + stride * static_cast<size_t>(target.top);
        renderSoftwareFrame(context(), pixels, stride, first);
        didRender();
        ++_backingStoreFrames;
        _inBackingStore = true;
        _backingStore = target.image->constBits();
        _backingStoreSize = target.image->size();
        _backingStoreTop = target.top;
        _kept = QRegion();
        keepFromBackingStore(*covered);
        return true;
    }
    // Copies what `region` needs of the picture and the image does not hold yet from the
    // backing store, which holds it there as mpv rendered it. A backing store made anew since
    // (the window's was replaced) has lost it: mpv then renders the picture again.
    void keepFromBackingStore(const QRegion& region) {
        const QRegion missing = region - _kept;
        if (missing.isEmpty()) return;
        const BackingStoreTarget target = backingStoreTarget(this);
        if (!target.image || target.image->constBits() != _backingStore ||
            target.image->size() != _backingStoreSize || target.top != _backingStoreTop) {
            render(size() * devicePixelRatioF());
            return;
        }
        const size_t stride = static_cast<size_t>(target.image->bytesPerLine());
        for (const QRect& r : missing) {
            const uchar* from =
                target.image->constBits() + stride * static_cast<size_t>(target.top + r.top());
            uchar* to = _buffer.get() + _stride * static_cast<size_t>(r.top());
            const size_t offset = static_cast<size_t>(r.left()) * 4,
                         bytes = static_cast<size_t>(r.width()) * 4;
            for (int y = 0; y < r.height(); ++y)
                std::memcpy(to + _stride * static_cast<size_t>(y) + offset,
                            from + stride * static_cast<size_t>(y) + offset, bytes);
        }
        _kept += missing;
    }

    bool _dirty = true;
    bool _warmedUp = false;
    std::unique_ptr<uchar, FreeDeleter> _buffer;
    size_t _stride = 0;
    QImage _image;
    // The present picture went into the backing store (`_backingStore`, of `_backingStoreSize`,
    // from its row `_backingStoreTop`); the image holds it only in `_kept`.
    bool _inBackingStore = false;
    const uchar* _backingStore = nullptr;
    QSize _backingStoreSize;
    int _backingStoreTop = 0;
    QRegion _kept;
    int _backingStoreFrames = 0;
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
