#include "platform/window/window_layer.h"

#include "platform/core/notification_center.h"
#include "platform/window/fade_layer.h"
#include "platform/window/gl_compositor.h"
#include "platform/window/window_widget.h"

#include <QGraphicsOpacityEffect>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QScreen>
#include <QWidget>
#include <QWindow>

#include <algorithm>
#include <cmath>

namespace platform {

namespace {

QRect toPixels(const QRectF& r) {
    const int left = static_cast<int>(std::lround(r.left()));
    const int top = static_cast<int>(std::lround(r.top()));
    const int right = static_cast<int>(std::lround(r.right()));
    const int bottom = static_cast<int>(std::lround(r.bottom()));
    return QRect(left, top, std::max(0, right - left), std::max(0, bottom - top));
}

// Whether `p` lies in `r`: the left and top edges belong to the rectangle, the right and
// bottom ones do not, so that rectangles side by side share no point.
bool pointInRect(const QPointF& p, const QRectF& r) {
    return p.x() >= r.left() && p.x() < r.right() && p.y() >= r.top() && p.y() < r.bottom();
}

}  // namespace

// Window

Window::Window(const QRectF& frame) : _frame(frame) {
    _widget = new WindowWidget(this);
    _contentView = new QWidget(_widget);
    _widget->setGeometry(toPixels(qtRectFromFrame(_frame)));
    _widget->layoutChildren();
}

Window::~Window() {
    if (_parent) _parent->removeChildWindow(this);
    const QList<Window*> children = _children;
    for (Window* child : children) removeChildWindow(child);
    delete _widget;
}

QWidget* Window::widget() const {
    return _widget;
}

void Window::setContentView(QWidget* view) {
    if (view == _contentView) return;
    delete _contentView;
    _contentView = view;
    if (!view) return;
    view->setParent(_widget);
    view->setGeometry(_widget->rect());
    view->show();
    view->lower();
}

Window* Window::rootWindow() {
    Window* w = this;
    while (w->_parent) w = w->_parent;
    return w;
}

void Window::applyGeometry() {
    _applyingGeometry = true;
    if (isLayer()) {
        const QRectF root = qtRectFromFrame(rootWindow()->_frame);
        const QRectF mine = qtRectFromFrame(_frame);
        _widget->setGeometry(toPixels(mine.translated(-root.topLeft())));
    } else {
        const QRect pixels = toPixels(qtRectFromFrame(_frame));
        if (_widget->isVisible() && _widget->isFullScreen()) {
            // A full-screen window moves to the screen it now covers, or leaves full screen.
            QScreen* target = nullptr;
            for (QScreen* s : QGuiApplication::screens()) {
                if (s->geometry() == pixels) target = s;
            }
            if (target) {
                if (_widget->windowHandle() && _widget->windowHandle()->screen() != target)
                    _widget->windowHandle()->setScreen(target);
                _widget->setGeometry(pixels);
                _widget->showFullScreen();
            } else {
                _widget->showNormal();
                _widget->setGeometry(pixels);
            }
        } else {
            _widget->setGeometry(pixels);
        }
    }
    // A hidden widget gets its resize event only when shown: the content view follows now.
    _widget->layoutChildren();
    _applyingGeometry = false;
}

void Window::translateChildren(const QPointF& delta) {
    for (Window* child : _children) {
        child->_frame.translate(delta);
        child->applyGeometry();
        child->translateChildren(delta);
    }
}

void Window::setFrame(const QRectF& frame, bool display) {
    const QRectF old = _frame;
    _frame = frame;
    applyGeometry();
    const QPointF delta = frame.topLeft() - old.topLeft();
    if (!delta.isNull()) translateChildren(delta);
    if (display) _widget->update();
    if (frame.size() != old.size())
        NotificationCenter::defaultCenter().postNotificationName(kWindowDidResizeNotification, this);
    if (!delta.isNull())
        NotificationCenter::defaultCenter().postNotificationName(kWindowDidMoveNotification, this);
}

void Window::setFrameOrigin(const QPointF& origin) {
    setFrame(QRectF(origin, _frame.size()), false);
}

void Window::widgetGeometryChanged() {
    // Only a native window is moved or sized by others (the window manager).
    if (_applyingGeometry || isLayer() || !_widget->isVisible()) return;
    const QRectF actual = frameFromQtRect(QRectF(_widget->geometry()));
    if (toPixels(qtRectFromFrame(actual)) == toPixels(qtRectFromFrame(_frame))) return;
    const QRectF old = _frame;
    _frame = actual;
    const QPointF delta = actual.topLeft() - old.topLeft();
    if (!delta.isNull()) translateChildren(delta);
    if (actual.size() != old.size())
        NotificationCenter::defaultCenter().postNotificationName(kWindowDidResizeNotification, this);
    if (!delta.isNull())
        NotificationCenter::defaultCenter().postNotificationName(kWindowDidMoveNotification, this);
}

QScreen* Window::screen() const {
    const Window* root = this;
    while (root->_parent) root = root->_parent;
    QScreen* s = root->_widget->screen();
    return s ? s : QGuiApplication::primaryScreen();
}

void Window::setAlphaValue(float alpha) {
    if (!(alpha >= 0.0f)) alpha = 0.0f;  // NaN as well
    alpha = std::min(alpha, 1.0f);
    if (alpha == _alpha) return;
    _alpha = alpha;
    applyAlpha();
}

void Window::applyAlpha() {
    if (GLCompositor* compositor = GLCompositor::forTopLevel(rootWindow()->_widget, false)) {
        // The OpenGL picture: the compositor applies every alpha, the layers' and the window's
        // fade. The end of a fade-out reaches the screen at once (quitting may follow).
        if (isLayer()) updateLayerVisibility();
        if (!isLayer() && _alpha <= 0.0f) {
            compositor->presentNow();
        } else {
            compositor->scheduleCompose();
        }
        return;
    }
    // The software picture, composed by Qt: a layer is drawn through an opacity effect, a
    // top-level window under its fade layer.
    if (isLayer()) {
        applyLayerOpacity();
    } else {
        applyFade();
    }
}

void Window::applyLayerOpacity() {
    if (_alpha > 0.0f && _alpha < 1.0f) {
        if (!_opacity) {
            _opacity = new QGraphicsOpacityEffect(_widget);
            _widget->setGraphicsEffect(_opacity);
        }
        const bool enabling = !_opacity->isEnabled();
        _opacity->setOpacity(_alpha);
        _opacity->setEnabled(true);
        // Enabling the effect again (at the opacity it had) only asks the parent to repaint, and
        // Qt takes from that region whatever opaque widgets cover (a picture covering the
        // window): nothing would repaint, and the layer would stay as strong as last drawn.
        // The layer's own repaint draws what is under it too.
        if (enabling) _widget->update();
    } else if (_opacity && _opacity->isEnabled()) {
        // Turning the effect off does not repaint the layer: it would stay as last drawn through
        // the effect (over a paused picture nothing else repaints it).
        _opacity->setEnabled(false);
        _widget->update();
    }
    updateLayerVisibility();
}

void Window::applyFade() {
    if (_alpha >= 1.0f) {
        if (_fadeLayer) _fadeLayer->hide();
        return;
    }
    if (!_fadeLayer) {
        _fadeLayer = new FadeLayer(_widget);
        _fadeLayer->setGeometry(_widget->rect());
    }
    _fadeLayer->setDarkness(1.0f - _alpha);
    if (!_fadeLayer->isVisible()) {
        _fadeLayer->show();
        _fadeLayer->raise();
    }
}

void Window::dropWidgetAlpha() {
    // What Qt's composition needed; a window presented by the compositor, or a window that
    // changed its role (a layer taken out of its parent, a window made a layer), starts over.
    if (_opacity) {
        _widget->setGraphicsEffect(nullptr);  // deletes it
        _opacity = nullptr;
    }
    delete _fadeLayer;
    _fadeLayer = nullptr;
}

void Window::setBackgroundColor(const QColor& color) {
    _backgroundColor = color;
    if (!isLayer()) _widget->update();
}

void Window::setLevel(int level) {
    if (level == _level) return;
    _level = level;
    applyLevel();
}

void Window::applyLevel() {
    if (isLayer()) {
        rootWindow()->restackChildren();
        return;
    }
    const bool above = _level > kNormalWindowLevel;
    if (QWindow* handle = _widget->windowHandle()) {
        // Changes the native window's state in place; the widget's own flags would re-create it.
        handle->setFlag(Qt::WindowStaysOnTopHint, above);
    } else {
        _widget->setWindowFlag(Qt::WindowStaysOnTopHint, above);
    }
}

// Ordering

bool Window::isOnScreen() const {
    return _ordered && (!_parent || _parent->isOnScreen());
}

void Window::updateLayerVisibility() {
    if (isLayer()) _widget->setVisible(isOnScreen() && _alpha > 0.0f);
    for (Window* child : _children) child->updateLayerVisibility();
}

void Window::showNative() {
    const QRect pixels = toPixels(qtRectFromFrame(_frame));
    if (!_widget->isVisible()) {
        QScreen* covered = nullptr;
        for (QScreen* s : QGuiApplication::screens()) {
            if (s->geometry() == pixels) covered = s;
        }
        _widget->setGeometry(pixels);
        _applyingGeometry = true;
        if (covered) {
            _widget->winId();
            if (QWindow* handle = _widget->windowHandle()) handle->setScreen(covered);
            _widget->showFullScreen();
        } else {
            _widget->show();
        }
        _applyingGeometry = false;
        if (QWindow* handle = _widget->windowHandle()) {
            handle->installEventFilter(this);
            handle->setFlag(Qt::WindowStaysOnTopHint, _level > kNormalWindowLevel);
        }
        return;  // a window just shown is on top already
    }
    _widget->raise();
}

void Window::orderFront() {
    _ordered = true;
    if (isLayer()) {
        updateLayerVisibility();
        return;
    }
    showNative();
    updateLayerVisibility();
}

void Window::orderOut() {
    _ordered = false;
    if (isLayer()) {
        updateLayerVisibility();
        return;
    }
    _widget->hide();
    updateLayerVisibility();
}

void Window::makeKeyAndOrderFront() {
    orderFront();
    if (!isLayer() && canBecomeKeyWindow()) _widget->activateWindow();
}

void Window::orderWindow(int place) {
    if (place == kWindowOut) {
        orderOut();
    } else {
        orderFront();
    }
}

bool Window::isKeyWindow() const {
    return !isLayer() && _widget->isVisible() && _widget->isActiveWindow();
}

// Children

void Window::attachLayer() {
    Window* root = rootWindow();
    dropWidgetAlpha();
    _widget->setParent(root->_widget, Qt::Widget);
    setIgnoresMouseEvents(true);
    applyGeometry();
    applyAlpha();
    for (Window* child : _children) child->attachLayer();
}

void Window::detachLayer() {
    _ordered = false;
    dropWidgetAlpha();
    _widget->hide();
    _widget->setParent(nullptr, Qt::Window | Qt::FramelessWindowHint);
    applyAlpha();
    for (Window* child : _children) child->attachLayer();
}

void Window::addChildWindow(Window* child, int place) {
    if (!child || child == this) return;
    for (Window* w = this; w; w = w->_parent) {
        if (w == child) return;  // would make a cycle
    }
    if (child->_parent && child->_parent != this) child->_parent->removeChildWindow(child);
    _children.removeAll(child);
    _children.append(child);
    child->_parent = this;
    child->attachLayer();
    child->setParentWindow(this);
    child->_ordered = place != kWindowOut;
    rootWindow()->restackChildren();
    child->applyAlpha();
}

void Window::removeChildWindow(Window* child) {
    if (!child || !_children.removeAll(child)) return;
    child->_parent = nullptr;
    child->detachLayer();
    child->setParentWindow(nullptr);
}

void Window::setParentWindow(Window* parent) {
    (void)parent;
}

void Window::restackChildren() {
    QList<Window*> ordered = _children;
    std::stable_sort(ordered.begin(), ordered.end(),
                     [](Window* a, Window* b) { return a->_level < b->_level; });
    for (Window* child : ordered) child->raiseTree();
    if (_fadeLayer && _fadeLayer->isVisible()) _fadeLayer->raise();
}

void Window::raiseTree() {
    _widget->raise();
    QList<Window*> ordered = _children;
    std::stable_sort(ordered.begin(), ordered.end(),
                     [](Window* a, Window* b) { return a->_level < b->_level; });
    for (Window* child : ordered) child->raiseTree();
}

void Window::setIgnoresMouseEvents(bool ignores) {
    _ignoresMouseEvents = ignores;
    _widget->setAttribute(Qt::WA_TransparentForMouseEvents, ignores);
}

// Tracking rectangles

int Window::addTrackingRect(const QRectF& rect, bool assumeInside) {
    TrackingRect t;
    t.tag = _nextTrackingTag++;
    if (_nextTrackingTag <= 0) _nextTrackingTag = 1;
    t.rect = rect;
    t.inside = assumeInside;
    _trackingRects.append(t);
    return t.tag;
}

void Window::removeTrackingRect(int tag) {
    _trackingRects.erase(std::remove_if(_trackingRects.begin(), _trackingRects.end(),
                                        [tag](const TrackingRect& t) { return t.tag == tag; }),
                         _trackingRects.end());
}

void Window::trackMouseLocation(const QPointF& location) {
    // Exits before entries, each in the order the rectangles were added. A handler may add or
    // remove rectangles: each one is looked up again by its tag.
    QList<int> exited, entered;
    for (TrackingRect& t : _trackingRects) {
        const bool inside = pointInRect(location, t.rect);
        if (inside == t.inside) continue;
        t.inside = inside;
        (inside ? entered : exited).append(t.tag);
    }
    auto deliver = [this, &location](const QList<int>& tags, bool enter) {
        for (int tag : tags) {
            auto it = std::find_if(_trackingRects.begin(), _trackingRects.end(),
                                   [tag](const TrackingRect& t) { return t.tag == tag; });
            if (it == _trackingRects.end()) continue;
            const TrackingEvent event{tag, location};
            if (enter) {
                mouseEntered(event);
            } else {
                mouseExited(event);
            }
        }
    };
    deliver(exited, false);
    deliver(entered, true);
}

void Window::trackMouseExit() {
    QList<int> exited;
    for (TrackingRect& t : _trackingRects) {
        if (!t.inside) continue;
        t.inside = false;
        exited.append(t.tag);
    }
    for (int tag : exited) {
        auto it = std::find_if(_trackingRects.begin(), _trackingRects.end(),
                               [tag](const TrackingRect& t) { return t.tag == tag; });
        if (it != _trackingRects.end()) mouseExited(TrackingEvent{tag, QPointF(-1, -1)});
    }
}

void Window::registerForDraggedTypes(const QStringList& types) {
    for (const QString& type : types) {
        if (!_dragTypes.contains(type)) _dragTypes.append(type);
    }
    _widget->setAcceptDrops(!_dragTypes.isEmpty());
}

// Events

bool Window::eventFilter(QObject* watched, QEvent* event) {
    if (watched != _widget->windowHandle()) return QObject::eventFilter(watched, event);
    switch (event->type()) {
        case QEvent::MouseMove: {
            auto* mouse = static_cast<QMouseEvent*>(event);
            trackMouseLocation(QPointF(mouse->position().x(), _widget->height() - mouse->position().y()));
            if (_acceptsMouseMoved && mouse->buttons() == Qt::NoButton) mouseMoved(mouse);
            break;
        }
        case QEvent::MouseButtonRelease: {
            auto* mouse = static_cast<QMouseEvent*>(event);
            if (mouse->button() == Qt::LeftButton) {
                mouseUp(mouse);
            } else if (mouse->button() == Qt::RightButton) {
                rightMouseUp(mouse);
            } else {
                otherMouseUp(mouse);
            }
            break;
        }
        case QEvent::Leave:
            trackMouseExit();
            break;
        default:
            break;
    }
    return QObject::eventFilter(watched, event);
}

void Window::keyDown(QKeyEvent* event) {
    event->ignore();
}
void Window::keyUp(QKeyEvent* event) {
    event->ignore();
}
void Window::mouseMoved(QMouseEvent*) {}
void Window::mouseUp(QMouseEvent*) {}
void Window::rightMouseUp(QMouseEvent*) {}
void Window::otherMouseUp(QMouseEvent*) {}
void Window::mouseEntered(const TrackingEvent&) {}
void Window::mouseExited(const TrackingEvent&) {}
int Window::draggingEntered(const DraggingInfo&) {
    return kDragOperationNone;
}
int Window::draggingUpdated(const DraggingInfo& info) {
    return draggingEntered(info);
}
bool Window::performDragOperation(const DraggingInfo&) {
    return false;
}
void Window::concludeDragOperation(const DraggingInfo&) {}

QList<Window::ComposedLayer> Window::composedLayers() const {
    QList<ComposedLayer> layers;
    for (QObject* o : _widget->children()) {
        auto* ww = dynamic_cast<WindowWidget*>(o);
        if (!ww || !ww->owner()->isLayer() || ww->isHidden()) continue;
        layers.append(ComposedLayer{ww, ww->owner()->_alpha});
    }
    return layers;
}

void Window::compositionChanged() {
    dropWidgetAlpha();
    applyAlpha();
    for (Window* child : _children) child->compositionChanged();
}

QImage Window::renderContent(qreal scaleX, qreal scaleY) const {
    const QSize size(static_cast<int>(std::ceil(_frame.width() * scaleX)),
                     static_cast<int>(std::ceil(_frame.height() * scaleY)));
    if (!_contentView || size.isEmpty()) return {};
    QImage image(size, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    QPainter painter(&image);
    painter.setRenderHints(QPainter::Antialiasing | QPainter::TextAntialiasing |
                           QPainter::SmoothPixmapTransform);
    // The view's own size may differ from the frame's by the rounding to pixels.
    painter.scale(size.width() / std::max<qreal>(1, _contentView->width()),
                  size.height() / std::max<qreal>(1, _contentView->height()));
    const Window* root = this;
    while (root->_parent) root = root->_parent;
    // Under a compositor the views' paint events are taken unless it lets them through.
    if (GLCompositor* compositor = GLCompositor::forTopLevel(root->_widget, false))
        compositor->renderWidget(_contentView, &painter);
    else
        _contentView->render(&painter, QPoint(), QRegion(), QWidget::DrawChildren);
    return image;
}

Window* Window::windowForWidget(const QWidget* widget) {
    for (const QWidget* w = widget; w; w = w->parentWidget()) {
        if (auto* ww = dynamic_cast<const WindowWidget*>(w)) return ww->owner();
    }
    return nullptr;
}

}  // namespace platform
