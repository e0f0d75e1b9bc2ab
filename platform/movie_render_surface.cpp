#include "platform/movie_render_surface.h"

#include "platform/log.h"
#include "platform/movie_player.h"
#include "platform/mpv_gl_render.h"

#include <QMetaObject>
#include <QOffscreenSurface>
#include <QOpenGLContext>
#include <QOpenGLFunctions>
#include <QOpenGLWidget>
#include <QPainter>
#include <QResizeEvent>
#include <QWidget>

#include <atomic>
#include <cstdlib>
#include <memory>

#include <mpv/render.h>
#include <mpv/render_gl.h>

namespace platform {
namespace {

// Drawn on a QOpenGLWidget: mpv renders straight into the widget's framebuffer object, which
// Qt then composes with the widgets above it. That composition draws two full-window passes per
// frame (the widget's texture, then the window's raster layer blended over it). On a graphics
// processor they are cheap; drawn by a software rasterizer they cost about three quarters of what
// mpv's own frame costs, which is why the automatic mode does not pick this surface there.
class GLRenderSurface : public QOpenGLWidget, public RenderSurface {
  public:
    GLRenderSurface(QWidget* parent, MoviePlayer* player, std::function<void()> failed)
        : QOpenGLWidget(parent), _player(player), _failed(std::move(failed)) {
        setAttribute(Qt::WA_TransparentForMouseEvents);
        setFocusPolicy(Qt::NoFocus);
        setUpdateBehavior(QOpenGLWidget::NoPartialUpdate);
    }
    ~GLRenderSurface() override {
        if (_ctx) {
            makeCurrent();
            freeContext();
            doneCurrent();
        }
    }

    QWidget* widget() override { return this; }
    Kind kind() const override { return kOpenGL; }
    bool hasRenderContext() const override { return _ctx != nullptr; }

  protected:
    void initializeGL() override {
        // The context goes when the widget moves to another window; mpv's goes first.
        connect(
            context(), &QOpenGLContext::aboutToBeDestroyed, this,
            [this] {
                makeCurrent();
                freeContext();
                doneCurrent();
            },
            Qt::DirectConnection);
        if (!_player->mpvHandle()) return;
        _ctx = createOpenGLRenderContext(_player->mpvHandle());
        if (!_ctx) {
            // The owner replaces this surface: not from inside its own paint.
            if (_failed)
                QMetaObject::invokeMethod(parentWidget() ? static_cast<QObject*>(parentWidget()) : this,
                                          _failed, Qt::QueuedConnection);
            return;
        }
        mpv_render_context_set_update_callback(_ctx, &GLRenderSurface::onUpdate, this);
        _player->setRenderContextReady(true);
    }

    void paintGL() override {
        if (!_ctx) {
            QOpenGLFunctions* f = context()->functions();
            f->glClearColor(0, 0, 0, 1);
            f->glClear(GL_COLOR_BUFFER_BIT);
            return;
        }
        const qreal ratio = devicePixelRatioF();
        renderOpenGLFrame(_ctx, static_cast<int>(defaultFramebufferObject()),
                          static_cast<int>(width() * ratio), static_cast<int>(height() * ratio));
        ++_renderedFrames;
    }

  private:
    static void onUpdate(void* data) {
        // Any thread: one queued call at a time.
        auto* self = static_cast<GLRenderSurface*>(data);
        if (!self->_updatePending.exchange(true))
            QMetaObject::invokeMethod(
                self, [self] { self->processUpdate(); }, Qt::QueuedConnection);
    }
    void processUpdate() {
        _updatePending = false;
        if (!_ctx) return;
        if (mpv_render_context_update(_ctx) & MPV_RENDER_UPDATE_FRAME) {
            update();
        } else {
            ++_idleUpdates;
        }
    }
    void freeContext() {
        if (!_ctx) return;
        mpv_render_context_set_update_callback(_ctx, nullptr, nullptr);
        mpv_render_context_free(_ctx);
        _ctx = nullptr;
        _player->setRenderContextReady(false);
    }

    MoviePlayer* _player;
    std::function<void()> _failed;
    mpv_render_context* _ctx = nullptr;
    std::atomic<bool> _updatePending{false};
};

// Drawn in software: mpv renders into an image of the widget's size, which is painted.
class SoftwareRenderSurface : public QWidget, public RenderSurface {
  public:
    SoftwareRenderSurface(QWidget* parent, MoviePlayer* player) : QWidget(parent), _player(player) {
        setAttribute(Qt::WA_TransparentForMouseEvents);
        setAttribute(Qt::WA_OpaquePaintEvent);
        setFocusPolicy(Qt::NoFocus);
        if (!_player->mpvHandle()) return;
        mpv_render_param params[] = {
            {MPV_RENDER_PARAM_API_TYPE, const_cast<char*>(MPV_RENDER_API_TYPE_SW)},
            {MPV_RENDER_PARAM_INVALID, nullptr},
        };
        const int err = mpv_render_context_create(&_ctx, _player->mpvHandle(), params);
        if (err < 0) {
            _ctx = nullptr;
            log(QStringLiteral("ERROR: MovieViewBase: no picture: %1")
                    .arg(QString::fromUtf8(mpv_error_string(err))));
            return;
        }
        mpv_render_context_set_update_callback(_ctx, &SoftwareRenderSurface::onUpdate, this);
        _player->setRenderContextReady(true);
    }
    ~SoftwareRenderSurface() override {
        if (!_ctx) return;
        mpv_render_context_set_update_callback(_ctx, nullptr, nullptr);
        mpv_render_context_free(_ctx);
        _ctx = nullptr;
        _player->setRenderContextReady(false);
    }

    QWidget* widget() override { return this; }
    Kind kind() const override { return kSoftware; }
    bool hasRenderContext() const override { return _ctx != nullptr; }

  protected:
    void resizeEvent(QResizeEvent* event) override {
        QWidget::resizeEvent(event);
        _dirty = true;
    }
    void paintEvent(QPaintEvent*) override {
        const QSize pixels = size() * devicePixelRatioF();
        if (_ctx && (_dirty || _image.size() != pixels)) render(pixels);
        QPainter painter(this);
        if (_image.isNull()) {
            painter.fillRect(rect(), Qt::black);
        } else {
            painter.drawImage(rect(), _image);
        }
    }

  private:
    struct FreeDeleter {
        void operator()(uchar* p) const { std::free(p); }
    };

    static void onUpdate(void* data) {
        auto* self = static_cast<SoftwareRenderSurface*>(data);
        if (!self->_updatePending.exchange(true))
            QMetaObject::invokeMethod(
                self, [self] { self->processUpdate(); }, Qt::QueuedConnection);
    }
    void processUpdate() {
        _updatePending = false;
        if (!_ctx) return;
        if (mpv_render_context_update(_ctx) & MPV_RENDER_UPDATE_FRAME) {
            _dirty = true;
            update();
        } else {
            ++_idleUpdates;
        }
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
        mpv_render_context_render(_ctx, params);
        ++_renderedFrames;
    }

    MoviePlayer* _player;
    mpv_render_context* _ctx = nullptr;
    std::atomic<bool> _updatePending{false};
    bool _dirty = true;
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
    static const OpenGLProbe probe = [] {
        OpenGLProbe result;
        QOpenGLContext context;
        if (!context.create()) return result;
        QOffscreenSurface surface;
        surface.setFormat(context.format());
        surface.create();
        if (!surface.isValid() || !context.makeCurrent(&surface)) return result;
        result.available = true;
        const auto* renderer = reinterpret_cast<const char*>(context.functions()->glGetString(GL_RENDERER));
        const QByteArray name = QByteArray(renderer ? renderer : "").toLower();
        result.hardware =
            !(name.contains("llvmpipe") || name.contains("softpipe") || name.contains("swrast") ||
              name.contains("software rasterizer") || name.contains("swr"));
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
    if (kind == RenderSurface::kOpenGL) return new GLRenderSurface(parent, player, std::move(failed));
    return new SoftwareRenderSurface(parent, player);
}

}  // namespace platform
