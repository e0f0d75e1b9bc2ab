#pragma once
// The window layer: the windows the player draws with, on Qt.
//
// A Window is either one native, frameless Qt window (a top-level window, such as the main
// full-screen window) or, once it has been added as a child of another window, a layer inside
// that window's native window: a child widget stacked above the parent's content view and
// composited by Qt with its own alpha. Separate translucent top-level windows would need a
// compositing manager on X11 and cannot be placed at all on Wayland, so children never become
// native windows of their own.
//
// Coordinates are screen coordinates (screens.h) with the origin at the bottom left of the main
// screen and y growing upwards, in points; rectangles inside a window's content view have their
// origin at the content view's bottom left. Conversion to Qt's top-left coordinates happens only
// here and in screens.cpp.
//
// A top-level window's alpha fades the whole composed picture to black (the window systems give
// no reliable window opacity without a compositing manager); a layer's alpha is applied when it
// is composited, and a layer at alpha 0 is not drawn. Who applies them depends on the renderer
// of the movie picture: the window's GLCompositor (gl_compositor.h) applies every alpha of an
// OpenGL picture's window; otherwise Qt composes the widgets, each layer through an opacity
// effect and the window under an opaque black fade layer on top of everything in it.
//
// A window's widget is a WindowWidget (window_widget.h), its fade a FadeLayer (fade_layer.h).
// Windows and their widgets live on the main thread.

#include "platform/window/screens.h"
#include "platform/window/window_events.h"

#include <QColor>
#include <QImage>
#include <QList>
#include <QObject>
#include <QPointF>
#include <QRectF>
#include <QString>
#include <QStringList>

class QGraphicsOpacityEffect;
class QKeyEvent;
class QMouseEvent;
class QScreen;
class QWidget;

namespace platform {

class Window;
class WindowWidget;
class FadeLayer;

// Posted (object: the Window) after a window's frame changed size, and after it moved.
inline const QString kWindowDidResizeNotification = QStringLiteral("NSWindowDidResizeNotification");
inline const QString kWindowDidMoveNotification = QStringLiteral("NSWindowDidMoveNotification");

// The level of ordinary windows; higher levels stay above them.
constexpr int kNormalWindowLevel = 0;

// Ordering places of orderWindow and addChildWindow.
enum WindowOrderingMode { kWindowOut = 0, kWindowAbove = 1, kWindowBelow = -1 };

class Window : public QObject {
    Q_OBJECT
  public:
    // A borderless window with `frame` as its frame (the content rectangle and the frame are the
    // same), not yet on screen, at alpha 1, with a plain content view.
    explicit Window(const QRectF& frame);
    ~Window() override;
    Window(const Window&) = delete;
    Window& operator=(const Window&) = delete;

    // The widget of the window: the native window of a top-level window, the layer of a child.
    QWidget* widget() const;
    QWidget* contentView() const { return _contentView; }
    // Makes `view` the content view (the window takes ownership and deletes the previous one).
    void setContentView(QWidget* view);

    QRectF frame() const { return _frame; }
    void setFrame(const QRectF& frame, bool display);
    void setFrameOrigin(const QPointF& origin);
    // The content view's bounds: origin 0, 0 and the frame's size.
    QRectF contentBounds() const { return QRectF(QPointF(0, 0), _frame.size()); }
    // The screen the window is on (the main screen when it is on none).
    QScreen* screen() const;

    // The window's alpha, clamped to 0..1.
    float alphaValue() const { return _alpha; }
    void setAlphaValue(float alpha);
    QColor backgroundColor() const { return _backgroundColor; }
    // A top-level window shows its background colour where its content view draws nothing
    // (letterbox bars); a layer draws only its content view.
    virtual void setBackgroundColor(const QColor& color);
    bool isOpaque() const { return _opaque; }
    void setOpaque(bool opaque) { _opaque = opaque; }
    bool hasShadow() const { return _hasShadow; }
    void setHasShadow(bool shadow) { _hasShadow = shadow; }

    int level() const { return _level; }
    void setLevel(int level);

    // Ordering. A child is on screen exactly when it is ordered in and its parent is on screen.
    void orderFront();
    void orderOut();
    void makeKeyAndOrderFront();
    virtual void orderWindow(int place);
    // Whether the window is ordered on screen, whatever its alpha.
    bool isOnScreen() const;
    // The window's visibility as its owner defines it; here the same as isOnScreen.
    virtual bool isVisible() const { return isOnScreen(); }

    // Child windows stay above their parent and move with it. Adding or removing a child calls
    // the child's setParentWindow. Children are kept in the order they were added.
    virtual void addChildWindow(Window* child, int place);
    virtual void removeChildWindow(Window* child);
    virtual QList<Window*> childWindows() const { return _children; }
    Window* parentWindow() const { return _parent; }
    // Called by addChildWindow and removeChildWindow; subclasses that override it call it too.
    virtual void setParentWindow(Window* parent);

    bool hidesOnDeactivate() const { return _hidesOnDeactivate; }
    virtual void setHidesOnDeactivate(bool hides) { _hidesOnDeactivate = hides; }

    // Key status: the top-level window holding the keyboard focus.
    virtual bool canBecomeKeyWindow() const { return _parent == nullptr; }
    bool isKeyWindow() const;

    // mouseMoved is called only while the window accepts mouse-moved events; tracking
    // rectangles work either way.
    void setAcceptsMouseMovedEvents(bool accepts) { _acceptsMouseMoved = accepts; }
    bool acceptsMouseMovedEvents() const { return _acceptsMouseMoved; }
    // A window that ignores mouse events lets them through to what lies below (children do so
    // from the start: overlays never catch the pointer).
    void setIgnoresMouseEvents(bool ignores);
    bool ignoresMouseEvents() const { return _ignoresMouseEvents; }

    // Tracking rectangles of the content view, owned by the window: mouseEntered and
    // mouseExited are called when the pointer crosses their edges. Tags are never 0.
    int addTrackingRect(const QRectF& rect, bool assumeInside);
    void removeTrackingRect(int tag);
    QList<TrackingRect> trackingRects() const { return _trackingRects; }

    // Drops of these MIME types (kURLListDragType) reach the dragging handlers.
    void registerForDraggedTypes(const QStringList& types);
    QStringList registeredDraggedTypes() const { return _dragTypes; }

    // Event handlers. Keys not handled by the focused view arrive here; the default does not
    // handle them. Mouse positions are window coordinates, origin bottom left.
    virtual void keyDown(QKeyEvent* event);
    virtual void keyUp(QKeyEvent* event);
    virtual void mouseMoved(QMouseEvent* event);
    virtual void mouseUp(QMouseEvent* event);
    virtual void rightMouseUp(QMouseEvent* event);
    virtual void otherMouseUp(QMouseEvent* event);
    virtual void mouseEntered(const TrackingEvent& event);
    virtual void mouseExited(const TrackingEvent& event);
    virtual int draggingEntered(const DraggingInfo& info);
    virtual int draggingUpdated(const DraggingInfo& info);
    virtual bool performDragOperation(const DraggingInfo& info);
    virtual void concludeDragOperation(const DraggingInfo& info);
    // The window manager asks to close the window; answer whether it may.
    virtual bool windowShouldClose() { return true; }

    // The pointer moved to `location` (window coordinates): updates the tracking rectangles.
    // Called for every mouse move the native window receives; tests may call it directly.
    void trackMouseLocation(const QPointF& location);
    // The pointer left the window: every rectangle it was in is exited.
    void trackMouseExit();

    // The window that owns `widget` (its own widget or a widget inside it), or none.
    static Window* windowForWidget(const QWidget* widget);

    // A top-level window presented by an OpenGL compositor (gl_compositor.h): its visible
    // layers bottom to top, each with its alpha, which the compositor applies.
    struct ComposedLayer {
        QWidget* widget = nullptr;
        float alpha = 1.0f;
    };
    QList<ComposedLayer> composedLayers() const;
    // The content view as it draws now, its points scaled by `scaleX` and `scaleY`: a picture of
    // the frame's size times the factors, transparent where the view draws nothing, whoever
    // presents the window. The window's alpha is not applied. Null for an empty frame.
    QImage renderContent(qreal scaleX, qreal scaleY) const;
    // The compositor of this window came: alphas are applied by it from now on.
    void compositionChanged();

  protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

  private:
    friend class WindowWidget;
    bool isLayer() const { return _parent != nullptr; }
    Window* rootWindow();
    void attachLayer();
    void detachLayer();
    void applyGeometry();
    void applyAlpha();
    void applyLayerOpacity();
    void applyFade();
    void dropWidgetAlpha();
    void updateLayerVisibility();
    void restackChildren();
    void raiseTree();
    void showNative();
    void widgetGeometryChanged();
    void applyLevel();
    void translateChildren(const QPointF& delta);

    WindowWidget* _widget = nullptr;
    QWidget* _contentView = nullptr;
    FadeLayer* _fadeLayer = nullptr;
    QGraphicsOpacityEffect* _opacity = nullptr;
    QRectF _frame;
    float _alpha = 1.0f;
    QColor _backgroundColor = Qt::black;
    bool _opaque = true;
    bool _hasShadow = false;
    int _level = kNormalWindowLevel;
    bool _ordered = false;
    bool _applyingGeometry = false;
    bool _hidesOnDeactivate = false;
    bool _acceptsMouseMoved = false;
    bool _ignoresMouseEvents = false;
    Window* _parent = nullptr;
    QList<Window*> _children;
    QList<TrackingRect> _trackingRects;
    int _nextTrackingTag = 1;
    QStringList _dragTypes;
};

}  // namespace platform
