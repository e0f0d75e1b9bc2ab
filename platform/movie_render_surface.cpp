#include "platform/movie_render_surface.h"

#include "platform/composed_render_surface.h"
#include "platform/log.h"
#include "platform/movie_player.h"

#include <QMetaObject>
#include <QOffscreenSurface>
#include <QOpenGLContext>
#include <QOpenGLFunctions>
#include <QPainter>
#include <QResizeEvent>
#include <QWidget>

#include <atomic>
#include <cstdlib>
#include <memory>

#include <mpv/render.h>
#include <mpv/render_gl.h>

namespace platform {

// SoftwareRenderSurface names QWidget before RenderSurface among its bases, so this runs before
// the QWidget part is destroyed: the context is freed while the receiver of the queued calls still
// exists.
RenderSurface::~RenderSurface() {
    freeContext();
}

void RenderSurface::adoptContext(MpvRenderContext context, QObject* receiver) {
    freeContext();
    if (!context) return;
    _context = std::move(context);
    _receiver = receiver;
    mpv_render_context_set_update_callback(_context.get(), &RenderSurface::onUpdate, this);
    _player->setRenderContextReady(true);
}

// Without a context this returns early, so the player is told of a loss only after adoptContext
// had told it of a context.
void RenderSurface::freeContext() {
    if (!_context) return;
    _context.reset();
    _player->setRenderContextReady(false);
}

void RenderSurface::onUpdate(void* data) {
    // Any thread: one queued call at a time.
    auto* self = static_cast<RenderSurface*>(data);
    // exchange returns the previous value, so of three callbacks that come before the event loop
    // runs, the first finds false and queues a call and the other two find true and add nothing.
    // mpv must not be called from inside its own callback, which is why the question is put later.
    if (!self->_updatePending.exchange(true))
        QMetaObject::invokeMethod(
            self->_receiver, [self] { self->processUpdate(); }, Qt::QueuedConnection);
}

void RenderSurface::processUpdate() {
    _updatePending = false;
    if (!_context) return;
    if (mpv_render_context_update(_context.get()) & MPV_RENDER_UPDATE_FRAME) {
        frameDue();
    } else {
        ++_idleUpdates;
    }
}

namespace {

// Drawn in software: mpv renders into an image of the widget's size, which is painted.
class SoftwareRenderSurface : public QWidget, public RenderSurface {
  public:
    SoftwareRenderSurface(QWidget* parent, MoviePlayer* player) : QWidget(parent), RenderSurface(player) {
        // Mouse events go to the movie view beneath, which handles the dragging.
        setAttribute(Qt::WA_TransparentForMouseEvents);
        setAttribute(Qt::WA_OpaquePaintEvent);
        setFocusPolicy(Qt::NoFocus);
        // Without a core or a context the widget remains usable and paints black.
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
        }
    }

  private:
    struct FreeDeleter {
        // Memory from std::aligned_alloc must go back through std::free, not delete.
        void operator()(uchar* p) const { std::free(p); }
    };

    void frameDue() override {
        _dirty = true;
        update();
    }
    void render(const QSize& pixels) {
        _dirty = false;
        if (pixels.isEmpty()) {
            _image = QImage();
            return;
        }
        if (_image.size() != pixels) {
            // mpv wants the rows 64-byte aligned.
            const size_t stride = (static_cast<size_t>(pixels.width()) * 4 + 63) & ~static_cast<size_t>(63);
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
        int size[2] = {pixels.width(), pixels.height()};
#if Q_BYTE_ORDER == Q_LITTLE_ENDIAN
        char format[] = "bgr0";  // QImage::Format_RGB32 in memory order
#else
        char format[] = "0rgb";
#endif
        mpv_render_param params[] = {
            {MPV_RENDER_PARAM_SW_SIZE, size},       {MPV_RENDER_PARAM_SW_FORMAT, format},
            {MPV_RENDER_PARAM_SW_STRIDE, &_stride}, {MPV_RENDER_PARAM_SW_POINTER, _buffer.get()},
            {MPV_RENDER_PARAM_INVALID, nullptr},
        };
        mpv_render_context_render(context(), params);
        ++_renderedFrames;
    }

    bool _dirty = true;
    // Declared before _image, so it is destroyed after the image that points into it.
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

const OpenGLProbe& probeOpenGL() {
    // Evaluated on the first call and kept for the process. Any early return leaves both answers
    // false.
    static const OpenGLProbe probe = [] {
        OpenGLProbe result;
        QOpenGLContext context;
        if (!context.create()) return result;
        QOffscreenSurface surface;
        surface.setFormat(context.format());
        surface.create();
        if (!surface.isValid() || !context.makeCurrent(&surface)) return result;
        result.available = true;
        // A missing renderer string becomes an empty name, which matches no rasterizer below and
        // so counts as hardware.
        const auto* renderer = reinterpret_cast<const char*>(context.functions()->glGetString(GL_RENDERER));
        const QByteArray name = QByteArray(renderer ? renderer : "").toLower();
        result.hardware =
            !(name.contains("llvmpipe") || name.contains("softpipe") || name.contains("swrast") ||
              name.contains("software rasterizer") || name.contains("swr"));
        // Released before the surface and the context are destroyed on return.
        context.doneCurrent();
        return result;
    }();
    return probe;
}

}  // namespace

bool openGLAvailable() {
    return probeOpenGL().available;
}

bool openGLIsHardware() {
    return probeOpenGL().hardware;
}

RenderSurface* createRenderSurface(RenderSurface::Kind kind, QWidget* parent, MoviePlayer* player,
                                   std::function<void()> failed) {
    // The software surface gets no failure callback: when it has no context it stays black, and no
    // further fallback is started.
    if (kind == RenderSurface::kOpenGL) return new ComposedRenderSurface(parent, player, std::move(failed));
    return new SoftwareRenderSurface(parent, player);
}

}  // namespace platform
