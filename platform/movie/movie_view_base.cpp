#include "platform/movie/movie_view_base.h"

#include "platform/core/log.h"
#include "platform/movie/composed_render_surface.h"
#include "platform/movie/movie_render_surface.h"
#include "platform/window/controller_bar.h"

#include <QDragEnterEvent>
#include <QDropEvent>
#include <QKeyEvent>
#include <QMetaObject>
#include <QMouseEvent>
#include <QPainter>

#include <cmath>

namespace platform {
namespace {

// "CINELLE_RENDER" in the environment ("opengl" or "software") overrides the automatic choice,
// for running the player and its tests with either renderer.
MovieViewBase::RenderMode chosenRenderMode(MovieViewBase::RenderMode mode) {
    if (mode != MovieViewBase::kRenderAutomatic) return mode;
    const QByteArray value = qgetenv("CINELLE_RENDER").toLower();
    if (value == "opengl") return MovieViewBase::kRenderOpenGL;
    if (value == "software") return MovieViewBase::kRenderSoftware;
    return MovieViewBase::kRenderAutomatic;
}

QRect toPixels(const QRectF& r) {
    const int left = static_cast<int>(std::lround(r.left()));
    const int top = static_cast<int>(std::lround(r.top()));
    const int right = static_cast<int>(std::lround(r.right()));
    const int bottom = static_cast<int>(std::lround(r.bottom()));
    return QRect(left, top, std::max(0, right - left), std::max(0, bottom - top));
}

}  // namespace

MovieViewBase::MovieViewBase(QWidget* parent) : MovieViewBase(parent, Presentation()) {}

MovieViewBase::MovieViewBase(QWidget* parent, const Presentation& presentation)
    : QWidget(parent), _player(std::make_unique<MoviePlayer>(presentation.player)) {
    setFocusPolicy(Qt::StrongFocus);
    setAttribute(Qt::WA_OpaquePaintEvent);
    _bar = new ControllerBar(this, _player.get());
    if (_player->needsRenderContext()) {
        const RenderMode mode = chosenRenderMode(presentation.renderMode);
        if (presentation.surfaceLater) {
            QMetaObject::invokeMethod(
                this,
                [this, mode] {
                    if (!_surface) createSurface(mode);
                },
                Qt::QueuedConnection);
        } else {
            createSurface(mode);
        }
    }
    watchSuperview();
    layoutParts();
}

MovieViewBase::~MovieViewBase() {
    // The surface tells the player when its render context goes: it goes while the player lives.
    delete _bar;
    _bar = nullptr;
    if (_surface) delete _surface->widget();
    _surface = nullptr;
}

void MovieViewBase::createSurface(RenderMode mode) {
    if (_surface) delete _surface->widget();
    _surface = nullptr;
    RenderSurface::Kind kind = RenderSurface::kSoftware;
    // OpenGL drawn by a software rasterizer costs several times the CPU of libmpv's own software
    // renderer for the same picture: automatic mode uses OpenGL only when the hardware draws it.
    if (mode == kRenderOpenGL || (mode == kRenderAutomatic && openGLAvailable() && openGLIsHardware()))
        kind = RenderSurface::kOpenGL;
    auto failed = [this] {
        // The OpenGL surface could not draw: the picture goes on in software.
        createSurface(kRenderSoftware);
        layoutParts();
    };
    _surface = createRenderSurface(kind, this, _player.get(), failed);
    _surface->widget()->lower();
    // Made after the view was shown (later, or in place of a surface that failed): shown too.
    _surface->widget()->show();
    layoutParts();
}

void MovieViewBase::setMovieHandle(MovieHandle* movie) {
    _player->setMovie(movie);
}

QSizeF MovieViewBase::naturalSize() const {
    MovieHandle* movie = _player->movie();
    return movie ? QSizeF(movie->naturalSize()) : QSizeF(0, 0);
}

QSizeF MovieViewBase::sizeForMagnification(float factor) const {
    const QSizeF natural = naturalSize();
    return QSizeF(natural.width() * factor, natural.height() * factor + kControllerBarHeight);
}

void MovieViewBase::showController(bool show, bool adjustingSize) {
    const bool changed = show != _controllerVisible;
    _controllerVisible = show;
    if (changed && adjustingSize) {
        QRectF f = _frame;
        f.setHeight(std::max<qreal>(0, f.height() + (show ? kControllerBarHeight : -kControllerBarHeight)));
        setFrame(f);
    }
    layoutParts();
}

void MovieViewBase::setFrame(const QRectF& frame) {
    _frame = frame;
    applyFrame();
}

QRectF MovieViewBase::pictureFrame() const {
    const qreal bar = _controllerVisible ? kControllerBarHeight : 0;
    return QRectF(_frame.x(), _frame.y() + bar, _frame.width(), std::max<qreal>(0, _frame.height() - bar));
}

QRectF MovieViewBase::superviewBounds() const {
    const QWidget* superview = parentWidget();
    return superview ? QRectF(QPointF(0, 0), QSizeF(superview->size())) : QRectF();
}

void MovieViewBase::applyFrame() {
    const QRectF bounds = superviewBounds();
    // Origin bottom left in the superview; Qt's is top left.
    const QRectF qt(_frame.x(), bounds.height() - (_frame.y() + _frame.height()), _frame.width(),
                    _frame.height());
    setGeometry(toPixels(qt));
}

void MovieViewBase::setSuperviewNeedsDisplayInRect(const QRectF& rect) {
    QWidget* superview = parentWidget();
    if (!superview) return;
    const QRectF qt(rect.x(), superview->height() - (rect.y() + rect.height()), rect.width(), rect.height());
    superview->update(toPixels(qt));
}

void MovieViewBase::layoutParts() {
    const int bar = _controllerVisible ? kControllerBarHeight : 0;
    const QRect picture(0, 0, width(), std::max(0, height() - bar));
    if (_surface) {
        QWidget* w = _surface->widget();
        // Always shown, even when empty: a window shown without a visible OpenGL widget in it
        // is composed in software and would not show one added later.
        w->setGeometry(picture);
    }
    if (_bar) {
        _bar->setGeometry(0, height() - kControllerBarHeight, width(), kControllerBarHeight);
        _bar->setVisible(_controllerVisible && width() > 0 && height() >= kControllerBarHeight);
    }
}

void MovieViewBase::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    layoutParts();
}

void MovieViewBase::paintEvent(QPaintEvent*) {
    // Black wherever the surface does not draw (no surface, no picture yet).
    if (_surface && _surface->widget()->isVisible()) return;
    QPainter painter(this);
    painter.fillRect(rect(), Qt::black);
}

void MovieViewBase::watchSuperview() {
    QWidget* superview = parentWidget();
    if (superview == _watchedSuperview) return;
    if (_watchedSuperview) _watchedSuperview->removeEventFilter(this);
    _watchedSuperview = superview;
    if (superview) superview->installEventFilter(this);
}

bool MovieViewBase::event(QEvent* event) {
    if (event->type() == QEvent::ParentChange) {
        watchSuperview();
        applyFrame();
        // A composed picture follows the view to its new window's compositor.
        if (auto* composed = dynamic_cast<ComposedRenderSurface*>(_surface)) composed->attach();
    }
    return QWidget::event(event);
}

bool MovieViewBase::focusNextPrevChild(bool) {
    return false;
}

bool MovieViewBase::eventFilter(QObject* watched, QEvent* event) {
    // The frame keeps its distance from the superview's bottom edge when the superview resizes.
    if (watched == _watchedSuperview && event->type() == QEvent::Resize) applyFrame();
    return QWidget::eventFilter(watched, event);
}

// Keys

void MovieViewBase::keyPressEvent(QKeyEvent* event) {
    keyDown(event);
}

void MovieViewBase::keyReleaseEvent(QKeyEvent* event) {
    keyUp(event);
}

void MovieViewBase::keyDown(QKeyEvent* event) {
    const QString characters = charactersIgnoringModifiers(event);
    if (characters == QLatin1String(" ")) {
        if (isPlaying()) {
            stop();
        } else {
            start();
        }
    } else if (characters == QString(QChar(0xF702))) {
        stepBack();
    } else if (characters == QString(QChar(0xF703))) {
        stepForward();
    } else {
        event->ignore();
        return;
    }
    event->accept();
}

void MovieViewBase::keyUp(QKeyEvent* event) {
    event->ignore();
}

// Mouse

void MovieViewBase::mousePressEvent(QMouseEvent* event) {
    _lastDragPosition = event->globalPosition();
    event->accept();
}

void MovieViewBase::mouseMoveEvent(QMouseEvent* event) {
    if (event->buttons() == Qt::NoButton) {
        event->ignore();
        return;
    }
    const QPointF position = event->globalPosition();
    const QPointF delta = position - _lastDragPosition;
    _lastDragPosition = position;
    if (!delta.isNull()) mouseDragged(delta.x(), delta.y());
    event->accept();
}

void MovieViewBase::mouseDragged(double, double) {}

// Drops

void MovieViewBase::registerForDraggedTypes(const QStringList& types) {
    for (const QString& type : types) {
        if (!_dragTypes.contains(type)) _dragTypes.append(type);
    }
    setAcceptDrops(!_dragTypes.isEmpty());
}

void MovieViewBase::dragEnterEvent(QDragEnterEvent* event) {
    const DraggingInfo info = draggingInfoFromEvent(event, _dragTypes, height());
    answerDragEvent(event, info.data ? draggingEntered(info) : kDragOperationNone);
}

void MovieViewBase::dragMoveEvent(QDragMoveEvent* event) {
    const DraggingInfo info = draggingInfoFromEvent(event, _dragTypes, height());
    answerDragEvent(event, info.data ? draggingUpdated(info) : kDragOperationNone);
}

void MovieViewBase::dropEvent(QDropEvent* event) {
    const DraggingInfo info = draggingInfoFromEvent(event, _dragTypes, height());
    if (info.data && performDragOperation(info)) {
        event->setDropAction(static_cast<Qt::DropAction>(qtDropActionForOperation(
            info.sourceOperationMask, event->possibleActions(), event->proposedAction())));
        event->accept();
        concludeDragOperation(info);
    } else {
        event->ignore();
    }
}

int MovieViewBase::draggingEntered(const DraggingInfo&) {
    return kDragOperationNone;
}
int MovieViewBase::draggingUpdated(const DraggingInfo& info) {
    return draggingEntered(info);
}
bool MovieViewBase::performDragOperation(const DraggingInfo&) {
    return false;
}
void MovieViewBase::concludeDragOperation(const DraggingInfo&) {}

}  // namespace platform
