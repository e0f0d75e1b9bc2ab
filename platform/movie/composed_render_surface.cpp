#include "platform/movie/composed_render_surface.h"

#include "platform/window/gl_compositor.h"
#include "platform/core/log.h"
#include "platform/movie/movie_player.h"
#include "platform/movie/mpv_gl_render.h"

#include <QEvent>
#include <QMetaObject>
#include <QOpenGLContext>

namespace platform {

ComposedRenderSurface::ComposedRenderSurface(QWidget* parent, MoviePlayer* player,
                                             std::function<void()> failed)
    : QWidget(parent), RenderSurface(player), _failed(std::move(failed)) {
    setAttribute(Qt::WA_TransparentForMouseEvents);
    setAttribute(Qt::WA_NoSystemBackground);
    setFocusPolicy(Qt::NoFocus);
    attach();
}

ComposedRenderSurface::~ComposedRenderSurface() {
    if (_compositor) _compositor->movieSurfaceGone(this);
    _compositor = nullptr;
}

void ComposedRenderSurface::attach() {
    // The compositor belongs to the top-level widget the view is in; a view in no window waits.
    QWidget* top = window();
    const bool inWindow = top && top != this && top != parentWidget();
    GLCompositor* compositor = inWindow ? GLCompositor::forTopLevel(top, true) : nullptr;
    if (compositor == _compositor) return;
    if (_compositor) _compositor->movieSurfaceGone(this);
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
    if (hasRenderContext() || !_player->mpvCore()) return;
    MpvRenderContext context = createOpenGLRenderContext(_player->mpvCore());
    if (!context) {
        // The owner replaces this surface: not from inside the compositor's paint.
        if (_failed)
            QMetaObject::invokeMethod(parentWidget() ? static_cast<QObject*>(parentWidget()) : this, _failed,
                                      Qt::QueuedConnection);
        return;
    }
    adoptContext(std::move(context), this);
}

void ComposedRenderSurface::compositorGone() {
    _compositor = nullptr;
}

void ComposedRenderSurface::render(unsigned fbo, int width, int height) {
    if (!hasRenderContext()) return;
    renderOpenGLFrame(context(), static_cast<int>(fbo), width, height);
    didRender();
}

void ComposedRenderSurface::renderAhead(unsigned fbo, int width, int height) {
    if (hasRenderContext()) renderOpenGLFrame(context(), static_cast<int>(fbo), width, height);
}

void ComposedRenderSurface::presented() {
    didPresent();
}

void ComposedRenderSurface::frameDue() {
    if (_compositor) _compositor->movieFrameDue();
}

}  // namespace platform
