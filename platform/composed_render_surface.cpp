#include "platform/composed_render_surface.h"

#include "platform/gl_compositor.h"
#include "platform/log.h"
#include "platform/movie_player.h"
#include "platform/mpv_gl_render.h"

#include <QEvent>
#include <QMetaObject>
#include <QOpenGLContext>

#include <mpv/render.h>
#include <mpv/render_gl.h>

namespace platform {

ComposedRenderSurface::ComposedRenderSurface(QWidget* parent, MoviePlayer* player,
                                             std::function<void()> failed)
    : QWidget(parent), _player(player), _failed(std::move(failed)) {
    setAttribute(Qt::WA_TransparentForMouseEvents);
    setAttribute(Qt::WA_NoSystemBackground);
    setFocusPolicy(Qt::NoFocus);
    attach();
}

ComposedRenderSurface::~ComposedRenderSurface() {
    // Done here, while this object is still whole: the compositor frees the render context with
    // its OpenGL context current.
    if (_compositor) _compositor->movieSurfaceGone(this);
    _compositor = nullptr;
}

void ComposedRenderSurface::attach() {
    // The compositor belongs to the top-level widget the view is in; a view in no window waits.
    QWidget* top = window();
    // With no parent, window() is this widget itself; with a view that is in no window, it is the
    // view. Neither counts as a window to draw in.
    const bool inWindow = top && top != this && top != parentWidget();
    GLCompositor* compositor = inWindow ? GLCompositor::forTopLevel(top, true) : nullptr;
    if (compositor == _compositor) return;
    // The old compositor must let go first, because the render context was made in its OpenGL
    // context and has to be freed there.
    if (_compositor) _compositor->movieSurfaceGone(this);
    // Set before joining, since setMovieSurface() may create the render context at once and
    // frameDue() drops frames while this is null.
    _compositor = compositor;
    if (compositor) compositor->setMovieSurface(this);
}

bool ComposedRenderSurface::event(QEvent* event) {
    switch (event->type()) {
        case QEvent::ParentChange:
        case QEvent::Show:
            attach();
            if (_compositor) _compositor->scheduleCompose();
            break;
        case QEvent::Move:
        case QEvent::Resize:
        case QEvent::Hide:
            if (_compositor) _compositor->scheduleCompose();
            break;
        default:
            break;
    }
    return QWidget::event(event);
}

// Qt keeps child widgets in stacking order, the topmost last, so the siblings listed after this
// one are those over the picture.
QList<QWidget*> ComposedRenderSurface::partsAbove() const {
    QList<QWidget*> parts;
    QWidget* view = parentWidget();
    if (!view) return parts;
    bool above = false;
    for (QObject* o : view->children()) {
        if (o == this) {
            above = true;
            continue;
        }
        auto* w = qobject_cast<QWidget*>(o);
        if (above && w && !w->isHidden() && !w->isWindow()) parts.append(w);
    }
    return parts;
}

void ComposedRenderSurface::createContext() {
    if (_ctx || !_player->mpvHandle()) return;
    _ctx = createOpenGLRenderContext(_player->mpvHandle());
    if (!_ctx) {
        // The owner replaces this surface: not from inside the compositor's paint.
        if (_failed)
            QMetaObject::invokeMethod(parentWidget() ? static_cast<QObject*>(parentWidget()) : this, _failed,
                                      Qt::QueuedConnection);
        return;
    }
    mpv_render_context_set_update_callback(_ctx, &ComposedRenderSurface::onUpdate, this);
    _player->setRenderContextReady(true);
}

void ComposedRenderSurface::freeContext() {
    if (!_ctx) return;
    mpv_render_context_set_update_callback(_ctx, nullptr, nullptr);
    mpv_render_context_free(_ctx);
    _ctx = nullptr;
    _player->setRenderContextReady(false);
}

// Called from the compositor's destructor, after it has freed the render context where its OpenGL
// context was still there.
void ComposedRenderSurface::compositorGone() {
    _compositor = nullptr;
}

void ComposedRenderSurface::render(unsigned fbo, int width, int height) {
    if (!_ctx) return;
    renderOpenGLFrame(_ctx, static_cast<int>(fbo), width, height);
    ++_renderedFrames;
}

void ComposedRenderSurface::onUpdate(void* data) {
    // Any thread: one queued call at a time.
    auto* self = static_cast<ComposedRenderSurface*>(data);
    if (!self->_updatePending.exchange(true))
        QMetaObject::invokeMethod(
            self, [self] { self->processUpdate(); }, Qt::QueuedConnection);
}

void ComposedRenderSurface::processUpdate() {
    _updatePending = false;
    if (!_ctx) return;
    if (mpv_render_context_update(_ctx) & MPV_RENDER_UPDATE_FRAME) {
        if (_compositor) _compositor->movieFrameDue();
    } else {
        ++_idleUpdates;
    }
}

}  // namespace platform
