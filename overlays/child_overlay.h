#pragma once
// CNChildOverlay: a styled, fading overlay attached to a parent window. It sizes itself to its
// content, grown by its background style, and places itself inside the parent's frame by its
// alignment bits and padding; it re-lays itself out whenever the parent changes size.
// CNOverlayContentView, its content view, paints the style's background: a plain or rounded
// rectangle, optionally framed. Subclasses give the size of their content (contentSize) and lay
// it out for a new frame (adoptNewOverlayFrame). Main thread only.

#include "overlays/styled_overlay.h"

#include <QColor>
#include <QRectF>
#include <QSizeF>
#include <QWidget>

#include <cstdint>
#include <memory>
#include <span>

class QPainterPath;

// Alignment bits of the style attribute "Alignment".
enum CNOverlayAlignment : uint32_t {
    kCNAlignHorizontalMask = 0x00F,
    kCNAlignCenter = 0x000,
    kCNAlignLeft = 0x001,
    kCNAlignRight = 0x002,
    kCNAlignVerticalMask = 0x0F0,
    kCNAlignMiddle = 0x000,
    kCNAlignTop = 0x010,
    kCNAlignBottom = 0x020,
    kCNAlignRelativeMask = 0xF00,
    kCNAlignRelative = 0x100,
};

// Appends a closed rounded rectangle to `path`: from the middle of the edge at the rectangle's
// largest y, a tangent arc of `radius` at each corner in turn. The radius is not limited to half
// the width or height.
void appendBezierPathWithRoundedRectangle(QPainterPath& path, const QRectF& rect, float radius);
// A line from the path's current point towards `corner`, then an arc of `radius` tangent to that
// line and to the line from `corner` to `towards`, ending on the latter.
void appendBezierPathWithArcFromPoint(QPainterPath& path, const QPointF& corner, const QPointF& towards,
                                      float radius);

class CNOverlayContentView : public QWidget {
    Q_OBJECT
  public:
    explicit CNOverlayContentView(QWidget* parent = nullptr);

    bool backgroundOn() const { return _backgroundOn; }
    void setBackgroundOn(bool on);
    QColor backgroundColor() const { return _backgroundColor; }
    void setBackgroundColor(const QColor& color);
    bool backgroundRounded() const { return _backgroundRounded; }
    void setBackgroundRounded(bool rounded);
    float radius() const { return _radius; }
    void setRadius(float radius);
    bool frameOn() const { return _frameOn; }
    void setFrameOn(bool on);
    // The frame colour; while none was ever set, the frame is stroked in the background colour.
    QColor frameColor() const { return _frameColor; }
    void setFrameColor(const QColor& color);
    float frameWidth() const { return _frameWidth; }
    void setFrameWidth(float width);

    QRectF bounds() const { return QRectF(QPointF(0, 0), QSizeF(size())); }
    // The rectangle the background is drawn in: the bounds, inset by half the frame's width
    // when the frame is on so that the stroke lies inside them.
    QRectF backgroundRect() const;

  protected:
    // The window layer composes a layer from its content view alone, so what the view leaves
    // unpainted is transparent: there is nothing to clear first.
    void paintEvent(QPaintEvent* event) override;

  private:
    bool _backgroundOn = false;
    QColor _backgroundColor;
    bool _backgroundRounded = false;
    float _radius = 0;
    bool _frameOn = false;
    QColor _frameColor;
    float _frameWidth = 0;
};

template <typename Owner>
struct CNStyleAttribute;

class CNChildOverlay : public CNStyledOverlay {
    Q_OBJECT
  public:
    // New plain child overlays attached to `parent`, owned by the caller.
    static std::unique_ptr<CNChildOverlay> overlayWithParent(platform::Window* parent);
    static std::unique_ptr<CNChildOverlay> overlayWithParent(platform::Window* parent, const QString& style);

    // initWithParent: and initWithParent:style: — the parent's frame as content rectangle, then
    // added to the parent as a child above it.
    explicit CNChildOverlay(platform::Window* parent);
    CNChildOverlay(platform::Window* parent, const QString& style);
    // initWithContentRect:style: — not attached yet.
    CNChildOverlay(const QRectF& contentRect, const QString& style);
    ~CNChildOverlay() override;

    void setParentWindow(platform::Window* parent) override;

    CNOverlayContentView* overlayContentView() const;
    bool backgroundOn() const;
    void setBackgroundOn(bool on);
    QColor backgroundColor() const;
    void setBackgroundColor(const QColor& color) override;
    bool backgroundRounded() const;
    void setBackgroundRounded(bool rounded);
    float radius() const;
    void setRadius(float radius);
    bool frameOn() const;
    void setFrameOn(bool on);
    QColor frameColor() const;
    void setFrameColor(const QColor& color);
    float frameWidth() const;
    void setFrameWidth(float width);

    uint32_t alignemntStyle() const { return _alignStyle; }
    void setAlignmentStyle(uint32_t style);
    float padding() const { return _padding; }
    void setPadding(float padding);

    // The size the content needs; this class has no content of its own and answers its content
    // view's size, with an error line.
    virtual QSizeF contentSize();
    // `rect` grown by the background style on every side: half the radius when rounded, plus the
    // frame's width when framed; nothing with the background off.
    QRectF adjustForBackgroundStyle(const QRectF& rect) const;
    // Lays the content out for a new frame, before the window takes it.
    virtual void adoptNewOverlayFrame(const QRectF& frame);
    // Recomputes and applies the frame (`notification` may be none).
    virtual void contentSizeChanged(const platform::Notification* notification);
    void parentSizeChanged(const platform::Notification& notification);

    bool preferencesChanged(const platform::Notification& notification) override;
    // The style attributes this class follows and what a change of each does.
    static std::span<const CNStyleAttribute<CNChildOverlay>> styleAttributeTable();

  private:
    bool _initialized = false;
    uint32_t _alignStyle = 0;
    float _padding = 0;
    platform::Observers _parentObservers;
};
