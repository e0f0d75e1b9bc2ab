#include "platform/window/gl_compositor.h"

#include "platform/core/log.h"
#include "platform/movie/composed_render_surface.h"
#include "platform/window/window_layer.h"

#include <QApplication>
#include <QEvent>
#include <QOpenGLContext>
#include <QOpenGLExtraFunctions>
#include <QOpenGLFramebufferObject>
#include <QOpenGLShaderProgram>
#include <QWidget>

#ifndef GL_BGRA
#define GL_BGRA 0x80E1
#endif

namespace platform {
namespace {

QHash<QWidget*, GLCompositor*>& compositors() {
    static QHash<QWidget*, GLCompositor*> map;
    return map;
}

const char* const kVertexShader = R"(
attribute vec2 position;
attribute vec2 texCoord;
varying vec2 uv;
void main() {
    uv = texCoord;
    gl_Position = vec4(position, 0.0, 1.0);
}
)";

// Textures hold premultiplied colours; `solid` draws black (the fade) instead.
const char* const kFragmentShader = R"(
#ifdef GL_ES
precision mediump float;
#endif
uniform sampler2D picture;
uniform float alpha;
uniform float solid;
varying vec2 uv;
void main() {
    vec4 colour = mix(texture2D(picture, uv), vec4(0.0, 0.0, 0.0, 1.0), solid);
    gl_FragColor = colour * alpha;
}
)";

}  // namespace

GLCompositor* GLCompositor::forTopLevel(QWidget* topLevel, bool create) {
    if (!topLevel) return nullptr;
    if (GLCompositor* existing = compositors().value(topLevel)) return existing;
    if (!create) return nullptr;
    auto* compositor = new GLCompositor(topLevel);
    // The container owns the OpenGL window and goes with the top-level widget.
    compositor->_container = QWidget::createWindowContainer(compositor, topLevel, Qt::Widget);
    compositor->_container->setAttribute(Qt::WA_TransparentForMouseEvents);
    compositor->_container->setFocusPolicy(Qt::NoFocus);
    compositor->_container->setGeometry(topLevel->rect());
    compositor->_container->show();
    compositor->_container->raise();
    if (platform::Window* window = Window::windowForWidget(topLevel)) window->compositionChanged();
    return compositor;
}

GLCompositor::GLCompositor(QWidget* topLevel) : QOpenGLWindow(NoPartialUpdate), _topLevel(topLevel) {
    // The pointer, keys and drops go to the widgets beneath, in the top-level window.
    setFlag(Qt::WindowTransparentForInput);
    compositors().insert(topLevel, this);
    connect(this, &QOpenGLWindow::frameSwapped, this, [this] {
        if (_movie) _movie->presented();
    });
    qApp->installEventFilter(this);
}

GLCompositor::~GLCompositor() {
    compositors().remove(_topLevel);
    if (_initialized && context()) {
        makeCurrent();
        if (_movie) _movie->freeContext();
        dropSprites();
        _fbo.reset();
        _program.reset();
        doneCurrent();
    }
    if (_movie) _movie->compositorGone();
}

void GLCompositor::setMovieSurface(ComposedRenderSurface* surface) {
    if (_movie == surface) return;
    if (_movie) movieSurfaceGone(_movie);
    _movie = surface;
    _frameDue = true;
    attachMovieContext();
    scheduleCompose();
}

void GLCompositor::attachMovieContext() {
    if (!_movie || !_initialized) return;
    makeCurrent();
    _movie->createContext();
    doneCurrent();
}

void GLCompositor::movieSurfaceGone(ComposedRenderSurface* surface) {
    if (!surface || surface != _movie) return;
    if (_initialized && context()) {
        makeCurrent();
        surface->freeContext();
        _fbo.reset();
        doneCurrent();
    } else {
        surface->freeContext();
    }
    _movie = nullptr;
    scheduleCompose();
}

void GLCompositor::movieFrameDue() {
    _frameDue = true;
    update();
}

void GLCompositor::scheduleCompose() {
    update();
}

void GLCompositor::presentNow() {
    if (!_initialized || !isExposed() || !context()) return;
    makeCurrent();
    paintGL();
    context()->swapBuffers(this);
    glFinish();
    doneCurrent();
    if (_movie) _movie->presented();
}

void GLCompositor::initializeGL() {
    initializeOpenGLFunctions();
    _program = std::make_unique<QOpenGLShaderProgram>();
    _program->addShaderFromSourceCode(QOpenGLShader::Vertex, kVertexShader);
    _program->addShaderFromSourceCode(QOpenGLShader::Fragment, kFragmentShader);
    _program->bindAttributeLocation("position", 0);
    _program->bindAttributeLocation("texCoord", 1);
    if (!_program->link()) log(QStringLiteral("ERROR: GLCompositor: %1").arg(_program->log()));
    _initialized = true;
    // The context goes with the window: mpv's render context goes first.
    connect(
        context(), &QOpenGLContext::aboutToBeDestroyed, this,
        [this] {
            makeCurrent();
            if (_movie) _movie->freeContext();
            dropSprites();
            _fbo.reset();
            _program.reset();
            _initialized = false;
        },
        Qt::DirectConnection);
    attachMovieContext();
}

QRectF GLCompositor::pixelRect(QWidget* widget) const {
    const qreal ratio = devicePixelRatio();
    const QPoint origin = widget->mapTo(_topLevel, QPoint(0, 0));
    return QRectF(QPointF(origin) * ratio, QSizeF(widget->size()) * ratio);
}

void GLCompositor::drawQuad(const QRectF& target, bool upright, float alpha, bool solid) {
    const QSizeF viewport = QSizeF(size()) * devicePixelRatio();
    const auto x0 = static_cast<GLfloat>(2.0 * target.left() / viewport.width() - 1.0);
    const auto x1 = static_cast<GLfloat>(2.0 * target.right() / viewport.width() - 1.0);
    const auto yTop = static_cast<GLfloat>(1.0 - 2.0 * target.top() / viewport.height());
    const auto yBottom = static_cast<GLfloat>(1.0 - 2.0 * target.bottom() / viewport.height());
    const GLfloat positions[] = {x0, yBottom, x1, yBottom, x0, yTop, x1, yTop};
    // A framebuffer object's rows run bottom up; an uploaded image's run top down.
    const GLfloat uprightCoords[] = {0, 0, 1, 0, 0, 1, 1, 1};
    const GLfloat imageCoords[] = {0, 1, 1, 1, 0, 0, 1, 0};
    _program->setAttributeArray(0, GL_FLOAT, positions, 2);
    _program->setAttributeArray(1, GL_FLOAT, upright ? uprightCoords : imageCoords, 2);
    _program->enableAttributeArray(0);
    _program->enableAttributeArray(1);
    _program->setUniformValue("alpha", alpha);
    _program->setUniformValue("solid", solid ? 1.0f : 0.0f);
    glDrawArrays(GL_TRIANGLE_STRIP, 0, 4);
}

QWidget* GLCompositor::spriteFor(QWidget* widget) const {
    for (QWidget* w = widget; w && w != _topLevel; w = w->parentWidget()) {
        if (_sprites.contains(w)) return w;
    }
    return nullptr;
}

void GLCompositor::drawSprite(QWidget* widget, float alpha) {
    if (widget->width() <= 0 || widget->height() <= 0 || alpha <= 0.0f) return;
    Sprite& sprite = _sprites[widget];
    sprite.seen = true;
    const qreal ratio = devicePixelRatio();
    const QSize pixels = (QSizeF(widget->size()) * ratio).toSize();
    if (sprite.dirty || sprite.image.size() != pixels) {
        // Rendered only when the widget repainted: its paint events come here.
        if (sprite.image.size() != pixels) {
            sprite.image = QImage(pixels, QImage::Format_ARGB32_Premultiplied);
            sprite.image.setDevicePixelRatio(ratio);
        }
        sprite.image.fill(Qt::transparent);
        _renderingImage = true;
        widget->render(&sprite.image, QPoint(), QRegion(), QWidget::DrawChildren);
        _renderingImage = false;
        sprite.dirty = false;
        sprite.uploaded = false;
        ++_imageRenders;
    }
    if (!sprite.texture) {
        GLuint texture = 0;
        glGenTextures(1, &texture);
        sprite.texture = texture;
        glBindTexture(GL_TEXTURE_2D, texture);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
    }
    glBindTexture(GL_TEXTURE_2D, sprite.texture);
    if (!sprite.uploaded) {
        // QImage's premultiplied ARGB32 is B, G, R, A in memory on little-endian machines.
        glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA, pixels.width(), pixels.height(), 0, GL_BGRA, GL_UNSIGNED_BYTE,
                     sprite.image.constBits());
        sprite.uploaded = true;
    }
    drawQuad(pixelRect(widget), false, alpha, false);
}

void GLCompositor::renderWidget(QWidget* widget, QPainter* painter) {
    const bool rendering = _renderingImage;
    _renderingImage = true;
    widget->render(painter, QPoint(), QRegion(), QWidget::DrawChildren);
    _renderingImage = rendering;
}

void GLCompositor::dropSprites() {
    for (Sprite& sprite : _sprites) {
        if (sprite.texture) {
            GLuint texture = sprite.texture;
            glDeleteTextures(1, &texture);
        }
    }
    _sprites.clear();
}

void GLCompositor::renderMovie(const QSize& pixels) {
    if (!_fbo || _fbo->size() != pixels) {
        // Opaque: the picture has no alpha, and a format without it copies to the window's
        // framebuffer without conversion on software rasterizers.
        _fbo = std::make_unique<QOpenGLFramebufferObject>(pixels, QOpenGLFramebufferObject::NoAttachment,
                                                          GL_TEXTURE_2D, GL_RGB8);
        _frameDue = true;
    }
    ComposedRenderSurface* movie = _movie.data();
    if (!_frameDue || !movie) return;
    _frameDue = false;
    movie->render(_fbo->handle(), pixels.width(), pixels.height());
    resetAfterMovie();
}

void GLCompositor::warmUpMovie(const QSize& pixels) {
    // A frame that came before the movie view has a place (a file loaded ahead of its movie):
    // mpv renders it once off screen, at the window's size, so that its set-up for the picture
    // (compiling its shaders) is done before the picture is shown. The frame stays due.
    _warmedUp = true;
    if (pixels.isEmpty()) return;
    QOpenGLFramebufferObject scratch(pixels, QOpenGLFramebufferObject::NoAttachment, GL_TEXTURE_2D, GL_RGB8);
    _movie->renderAhead(scratch.handle(), pixels.width(), pixels.height());
    resetAfterMovie();
    // The copy to the window too (the window is cleared after it).
    if (context()->format().majorVersion() >= 3) {
        QOpenGLExtraFunctions* extra = context()->extraFunctions();
        extra->glBindFramebuffer(GL_READ_FRAMEBUFFER, scratch.handle());
        extra->glBindFramebuffer(GL_DRAW_FRAMEBUFFER, defaultFramebufferObject());
        extra->glBlitFramebuffer(0, 0, pixels.width(), pixels.height(), 0, 0, pixels.width(), pixels.height(),
                                 GL_COLOR_BUFFER_BIT, GL_NEAREST);
        glBindFramebuffer(GL_FRAMEBUFFER, defaultFramebufferObject());
    }
}

void GLCompositor::renderMovieStraight(const QSize& pixels) {
    // The kept picture would be stale from now on.
    _fbo.reset();
    _frameDue = false;
    _movie->render(defaultFramebufferObject(), pixels.width(), pixels.height());
    resetAfterMovie();
    ++_straightFrames;
}

void GLCompositor::resetAfterMovie() {
    // mpv leaves its own state behind.
    glBindFramebuffer(GL_FRAMEBUFFER, defaultFramebufferObject());
    if (context()->format().majorVersion() >= 3) context()->extraFunctions()->glBindVertexArray(0);
    glBindBuffer(GL_ARRAY_BUFFER, 0);
    glActiveTexture(GL_TEXTURE0);
}

void GLCompositor::paintGL() {
    const QSize viewport = (QSizeF(size()) * devicePixelRatio()).toSize();
    for (Sprite& sprite : _sprites) sprite.seen = false;
    ComposedRenderSurface* movie = _movie.data();
    const bool movieShown = movie && movie->isVisibleTo(_topLevel);
    bool copyPicture = false;
    const QRectF moviePlace = movieShown ? renderMoviePicture(*movie, viewport, &copyPicture) : QRectF();
    if (moviePlace.isEmpty() && movie && movie->hasRenderContext() && movie->hasNewVideoFrame() && !_warmedUp)
        warmUpMovie(viewport);

    prepareWindowFramebuffer(viewport, moviePlace);
    if (!_program || !_program->isLinked()) return;
    _program->bind();
    _program->setUniformValue("picture", 0);
    glActiveTexture(GL_TEXTURE0);
    if (copyPicture) copyMoviePicture(moviePlace, viewport);
    glEnable(GL_BLEND);
    glBlendFunc(GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
    if (movieShown) {
        for (QWidget* part : movie->partsAbove()) drawSprite(part, 1.0f);
    }
    drawWindowLayers(viewport);
    glDisable(GL_BLEND);
    _program->disableAttributeArray(0);
    _program->disableAttributeArray(1);
    _program->release();
    releaseUnseenSprites();
    ++_composedFrames;
}

QRectF GLCompositor::renderMoviePicture(ComposedRenderSurface& movie, const QSize& viewport,
                                        bool* copyPicture) {
    // mpv draws into its own framebuffer object, or straight into the window.
    if (!movie.hasRenderContext()) return {};
    const bool dueAtStart = _frameDue;
    const QRectF moviePlace = pixelRect(&movie);
    const QSize pixels = moviePlace.size().toSize();
    if (pixels.isEmpty()) return {};
    if (moviePlace == QRectF(QPointF(0, 0), QSizeF(viewport)) && _frameDue &&
        _framesSinceRedraw >= kFramesBeforeStraight) {
        // The picture covers the window: mpv draws the new frame straight into it, and the copy
        // from the kept framebuffer (a full-window pass per frame) is saved.
        renderMovieStraight(pixels);
    } else {
        renderMovie(pixels);
        *copyPicture = true;
    }
    // A presentation without a new frame (an overlay changed, a fade went on) draws the picture
    // again from the kept framebuffer; while they come, new frames are kept there too.
    _framesSinceRedraw = dueAtStart ? _framesSinceRedraw + 1 : 0;
    return moviePlace;
}

void GLCompositor::prepareWindowFramebuffer(const QSize& viewport, const QRectF& moviePlace) {
    glBindFramebuffer(GL_FRAMEBUFFER, defaultFramebufferObject());
    glViewport(0, 0, viewport.width(), viewport.height());
    glDisable(GL_SCISSOR_TEST);
    glDisable(GL_DEPTH_TEST);
    // Black where the picture does not reach (letterbox bars); nothing to clear where it covers all.
    if (!moviePlace.toRect().contains(QRect(QPoint(0, 0), viewport))) {
        glClearColor(0, 0, 0, 1);
        glClear(GL_COLOR_BUFFER_BIT);
    }
}

void GLCompositor::copyMoviePicture(const QRectF& moviePlace, const QSize& viewport) {
    const QOpenGLFramebufferObject* fbo = _fbo.get();
    if (!fbo) return;
    if (context()->format().majorVersion() >= 3) {
        // A 1:1 copy without sampling: the cheapest pass a software rasterizer has.
        QOpenGLExtraFunctions* extra = context()->extraFunctions();
        const QRect place = moviePlace.toRect();
        const int bottom = viewport.height() - (place.y() + place.height());
        extra->glBindFramebuffer(GL_READ_FRAMEBUFFER, fbo->handle());
        extra->glBindFramebuffer(GL_DRAW_FRAMEBUFFER, defaultFramebufferObject());
        extra->glBlitFramebuffer(0, 0, fbo->width(), fbo->height(), place.x(), bottom,
                                 place.x() + place.width(), bottom + place.height(), GL_COLOR_BUFFER_BIT,
                                 GL_NEAREST);
        glBindFramebuffer(GL_FRAMEBUFFER, defaultFramebufferObject());
    } else {
        glDisable(GL_BLEND);
        glBindTexture(GL_TEXTURE_2D, fbo->texture());
        drawQuad(moviePlace, true, 1.0f, false);
    }
}

void GLCompositor::drawWindowLayers(const QSize& viewport) {
    platform::Window* window = platform::Window::windowForWidget(_topLevel);
    if (!window) return;
    for (const platform::Window::ComposedLayer& layer : window->composedLayers())
        drawSprite(layer.widget, layer.alpha);
    if (window->alphaValue() < 1.0f)
        drawQuad(QRectF(QPointF(0, 0), QSizeF(viewport)), false, 1.0f - window->alphaValue(), true);
}

void GLCompositor::releaseUnseenSprites() {
    // Layers no longer shown give their images and textures back.
    for (auto it = _sprites.begin(); it != _sprites.end();) {
        if (it->seen) {
            ++it;
            continue;
        }
        if (it->texture) {
            GLuint texture = it->texture;
            glDeleteTextures(1, &texture);
        }
        it = _sprites.erase(it);
    }
}

bool GLCompositor::eventFilter(QObject* watched, QEvent* event) {
    const QEvent::Type type = event->type();
    if (type != QEvent::Paint && type != QEvent::Move && type != QEvent::Resize && type != QEvent::Show &&
        type != QEvent::Hide && type != QEvent::ZOrderChange)
        return false;
    auto* widget = qobject_cast<QWidget*>(watched);
    if (!widget || widget == _container || widget->window() != _topLevel) return false;
    if (type == QEvent::Paint) {
        if (_renderingImage) return false;
        // Nothing of the top-level window is drawn on screen by the widgets: a composed widget
        // is rendered into its image at the next presentation instead.
        if (QWidget* sprite = spriteFor(widget)) _sprites[sprite].dirty = true;
        scheduleCompose();
        return true;
    }
    if (widget == _topLevel && type == QEvent::Resize && _container)
        _container->setGeometry(_topLevel->rect());
    scheduleCompose();
    return false;
}

}  // namespace platform
