#include "overlays/child_overlay.h"

#include "settings/keys.h"
#include "settings/user_defaults.h"
#include "settings/overlay_style.h"
#include "overlays/style_attribute_table.h"
#include "platform/core/log.h"

#include <QPainter>
#include <QPainterPath>

#include <cmath>
#include <numbers>

// Paths

void appendBezierPathWithArcFromPoint(QPainterPath& path, const QPointF& corner, const QPointF& towards,
                                      float radius) {
    // The first leg starts at the path's current position, so the caller has to bring the path
    // there first.
    const QPointF start = path.currentPosition();
    const QPointF u0 = start - corner;
    const QPointF v0 = towards - corner;
    const double lu = std::hypot(u0.x(), u0.y());
    const double lv = std::hypot(v0.x(), v0.y());
    // Without a radius or a leg there is nothing to round, and the unit vectors would divide by
    // zero. The negated test also catches a NaN radius.
    if (!(radius > 0) || lu == 0 || lv == 0) {
        path.lineTo(corner);
        return;
    }
    const QPointF u = u0 / lu;
    const QPointF v = v0 / lv;
    // Rounding can carry the dot product of two unit vectors just past 1, where acos gives NaN.
    const double cosine = std::clamp(u.x() * v.x() + u.y() * v.y(), -1.0, 1.0);
    const double theta = std::acos(cosine);
    if (theta < 1e-9 || std::numbers::pi - theta < 1e-9) {
        path.lineTo(corner);  // the three points lie on one line: no arc touches both
        return;
    }
    // Distance from the corner to the tangent point on either leg. For a right angle and radius 10
    // it is 10, and the centre lies about 14.14 along the bisector.
    const double distance = radius / std::tan(theta / 2);
    const QPointF t1 = corner + u * distance;
    const QPointF t2 = corner + v * distance;
    QPointF bisector = u + v;
    bisector /= std::hypot(bisector.x(), bisector.y());
    const QPointF centre = corner + bisector * (radius / std::sin(theta / 2));
    path.lineTo(t1);
    // Qt's arc angles are degrees, counter-clockwise as seen with y growing downwards.
    auto angle = [&centre](const QPointF& p) {
        return std::atan2(-(p.y() - centre.y()), p.x() - centre.x()) * 180.0 / std::numbers::pi;
    };
    const double a1 = angle(t1);
    // The raw difference can go the long way round. With centre (10, 90), t1 (10, 100) is at -90
    // degrees and t2 (0, 90) can come out as 180: the 270 between them becomes -90, the short arc.
    double sweep = angle(t2) - a1;
    while (sweep > 180.0) sweep -= 360.0;
    while (sweep <= -180.0) sweep += 360.0;
    path.arcTo(QRectF(centre.x() - radius, centre.y() - radius, 2.0 * radius, 2.0 * radius), a1, sweep);
}

void appendBezierPathWithRoundedRectangle(QPainterPath& path, const QRectF& rect, float radius) {
    const float x = static_cast<float>(rect.x());
    const float y = static_cast<float>(rect.y());
    const float w = static_cast<float>(rect.width());
    const float h = static_cast<float>(rect.height());
    const float maxX = x + w;
    const float maxY = y + h;
    // Starting in the middle of an edge gives the first corner a leg to measure; each later corner
    // starts where the previous one ended, and closeSubpath draws the rest of this edge.
    path.moveTo(QPointF(x + static_cast<float>(static_cast<double>(w) * 0.5), maxY));
    appendBezierPathWithArcFromPoint(path, QPointF(x, maxY), QPointF(x, y), radius);
    appendBezierPathWithArcFromPoint(path, QPointF(x, y), QPointF(maxX, y), radius);
    appendBezierPathWithArcFromPoint(path, QPointF(maxX, y), QPointF(maxX, maxY), radius);
    appendBezierPathWithArcFromPoint(path, QPointF(maxX, maxY), QPointF(x, maxY), radius);
    path.closeSubpath();
}

// CNOverlayContentView

CNOverlayContentView::CNOverlayContentView(QWidget* parent) : QWidget(parent) {
    // Mouse events pass this view and its children by, as if they were not there.
    setAttribute(Qt::WA_TransparentForMouseEvents);
}

void CNOverlayContentView::setBackgroundOn(bool on) {
    if (on == _backgroundOn) return;
    _backgroundOn = on;
    update();
}

void CNOverlayContentView::setBackgroundColor(const QColor& color) {
    _backgroundColor = color;
    update();
}

void CNOverlayContentView::setBackgroundRounded(bool rounded) {
    if (rounded == _backgroundRounded) return;
    _backgroundRounded = rounded;
    update();
}

void CNOverlayContentView::setRadius(float radius) {
    if (radius == _radius) return;
    _radius = radius;
    update();
}

void CNOverlayContentView::setFrameOn(bool on) {
    if (on == _frameOn) return;
    _frameOn = on;
    update();
}

void CNOverlayContentView::setFrameColor(const QColor& color) {
    _frameColor = color;
    update();
}

void CNOverlayContentView::setFrameWidth(float width) {
    if (width == _frameWidth) return;
    _frameWidth = width;
    update();
}

QRectF CNOverlayContentView::backgroundRect() const {
    QRectF r = bounds();
    if (_frameOn) {
        // The pen is centred on the path, so the inset keeps its outer half inside the view. A
        // width of 4 in a 100 x 50 view gives 96 x 46 at (2, 2).
        const qreal inset = 0.5 * _frameWidth;
        r.adjust(inset, inset, -inset, -inset);
    }
    return r;
}

void CNOverlayContentView::paintEvent(QPaintEvent*) {
    // The background switch governs the frame too: with it off, nothing is painted whatever
    // frameOn says.
    if (!_backgroundOn) return;
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QRectF r = backgroundRect();
    QPainterPath path;
    if (_backgroundRounded) {
        appendBezierPathWithRoundedRectangle(path, r, _radius);
    } else {
        path.addRect(r);
    }
    // Qt paints an invalid QColor as opaque black, so an unset colour becomes transparent. An
    // unset frame colour falls back to this fill.
    const QColor fill = _backgroundColor.isValid() ? _backgroundColor : QColor(Qt::transparent);
    painter.fillPath(path, fill);
    if (_frameOn) {
        painter.strokePath(path, QPen(_frameColor.isValid() ? _frameColor : fill, _frameWidth));
    }
}

// CNChildOverlay

std::unique_ptr<CNChildOverlay> CNChildOverlay::overlayWithParent(platform::Window* parent) {
    return std::make_unique<CNChildOverlay>(parent);
}

std::unique_ptr<CNChildOverlay> CNChildOverlay::overlayWithParent(platform::Window* parent,
                                                                  const QString& style) {
    return std::make_unique<CNChildOverlay>(parent, style);
}

CNChildOverlay::CNChildOverlay(platform::Window* parent) : CNChildOverlay(parent, CNDefaultOverlayStyle) {}

CNChildOverlay::CNChildOverlay(platform::Window* parent, const QString& style)
    : CNChildOverlay(parent ? parent->frame() : QRectF(), style) {
    // Attached only after the delegated constructor has applied the style and set _initialized.
    if (parent) parent->addChildWindow(this, platform::kWindowAbove);
}

CNChildOverlay::CNChildOverlay(const QRectF& contentRect, const QString& style)
    : CNStyledOverlay(contentRect, style) {
    // The view comes first, because the setters below hand it their values. Those that affect
    // geometry also run contentSizeChanged, which counts the content as empty until _initialized
    // is set at the end. A style without defaults leaves background and frame off, and radius,
    // frame width and alignment at 0.
    setContentView(new CNOverlayContentView);
    auto defaults = CNOverlayStyleDefaults::overlayStyleDefaultsWithKey(style);
    setBackgroundColor(defaults ? defaults->backgroundColor() : QColor());
    setBackgroundOn(defaults && defaults->backgroundOn());
    setBackgroundRounded(defaults && defaults->backgroundRounded());
    setRadius(defaults ? defaults->backgroundRadius() : 0);
    setFrameOn(defaults && defaults->frameOn());
    setFrameWidth(defaults ? defaults->frameWidth() : 0);
    _alignStyle = defaults ? static_cast<uint32_t>(defaults->alignment()) : 0;
    _padding = CNUserDefaults::standardUserDefaults()->floatForKey(CNOverlayDefaultPadding);
    _initialized = true;
}

CNChildOverlay::~CNChildOverlay() {
    // The observer's lambda holds this object, so it goes before the members and bases are torn
    // down.
    _parentObservers.removeAll();
}

void CNChildOverlay::setParentWindow(platform::Window* parent) {
    // Otherwise the former parent's resizing would still move the overlay. The new observer is
    // registered by name alone, so its lambda compares the sender with the parent it captured.
    _parentObservers.remove(platform::kWindowDidResizeNotification);
    CNStyledOverlay::setParentWindow(parent);
    if (!parent) return;
    _parentObservers.add(platform::kWindowDidResizeNotification,
                         [this, parent](const platform::Notification& n) {
                             if (n.objectAs<platform::Window>() == parent) parentSizeChanged(n);
                         });
}

// Null when the content view is missing or of another class; the getters below then use fallbacks,
// and the setters have no view to pass the value to.
CNOverlayContentView* CNChildOverlay::overlayContentView() const {
    return qobject_cast<CNOverlayContentView*>(contentView());
}

bool CNChildOverlay::backgroundOn() const {
    return overlayContentView() && overlayContentView()->backgroundOn();
}

void CNChildOverlay::setBackgroundOn(bool on) {
    if (auto* view = overlayContentView()) view->setBackgroundOn(on);
    // The border depends on this switch, so the frame is recomputed, even for an unchanged value.
    // The setters for rounding, radius, frame switch and frame width do the same.
    contentSizeChanged(nullptr);
}

QColor CNChildOverlay::backgroundColor() const {
    return overlayContentView() ? overlayContentView()->backgroundColor()
                                : CNStyledOverlay::backgroundColor();
}

void CNChildOverlay::setBackgroundColor(const QColor& color) {
    // The base keeps the colour too, for backgroundColor to answer with when there is no content
    // view.
    CNStyledOverlay::setBackgroundColor(color);
    if (auto* view = overlayContentView()) view->setBackgroundColor(color);
}

bool CNChildOverlay::backgroundRounded() const {
    return overlayContentView() && overlayContentView()->backgroundRounded();
}

void CNChildOverlay::setBackgroundRounded(bool rounded) {
    if (auto* view = overlayContentView()) view->setBackgroundRounded(rounded);
    contentSizeChanged(nullptr);
}

float CNChildOverlay::radius() const {
    return overlayContentView() ? overlayContentView()->radius() : 0;
}

void CNChildOverlay::setRadius(float radius) {
    if (auto* view = overlayContentView()) view->setRadius(radius);
    contentSizeChanged(nullptr);
}

bool CNChildOverlay::frameOn() const {
    return overlayContentView() && overlayContentView()->frameOn();
}

void CNChildOverlay::setFrameOn(bool on) {
    if (auto* view = overlayContentView()) view->setFrameOn(on);
    contentSizeChanged(nullptr);
}

QColor CNChildOverlay::frameColor() const {
    return overlayContentView() ? overlayContentView()->frameColor() : QColor();
}

void CNChildOverlay::setFrameColor(const QColor& color) {
    if (auto* view = overlayContentView()) view->setFrameColor(color);
}

float CNChildOverlay::frameWidth() const {
    return overlayContentView() ? overlayContentView()->frameWidth() : 0;
}

void CNChildOverlay::setFrameWidth(float width) {
    if (auto* view = overlayContentView()) view->setFrameWidth(width);
    contentSizeChanged(nullptr);
}

void CNChildOverlay::setAlignmentStyle(uint32_t style) {
    if (style == _alignStyle) return;
    _alignStyle = style;
    contentSizeChanged(nullptr);
}

void CNChildOverlay::setPadding(float padding) {
    if (padding == _padding) return;
    _padding = padding;
    contentSizeChanged(nullptr);
}

QSizeF CNChildOverlay::contentSize() {
    // While this class is still being built a subclass's own contentSize cannot answer yet:
    // the content is empty then.
    if (!_initialized) return QSizeF(0, 0);
    CN_ERROR(QStringLiteral("Overlay %1: uses generic contentSize: implementation.").arg(className()));
    return contentView() ? QSizeF(contentView()->size()) : QSizeF(0, 0);
}

// A negative d grows the rectangle on all four sides. Radius 10 and frame width 2 give -7, so
// content of 100 x 20 becomes 114 x 34 at (-7, -7). Without a background nothing is added, since
// paintEvent then draws neither fill nor frame.
QRectF CNChildOverlay::adjustForBackgroundStyle(const QRectF& rect) const {
    float d = 0;
    if (backgroundOn()) {
        if (backgroundRounded()) d = -0.5f * radius();
        if (frameOn()) d = d - frameWidth();
    }
    return rect.adjusted(d, d, -d, -d);
}

void CNChildOverlay::adoptNewOverlayFrame(const QRectF&) {}

void CNChildOverlay::contentSizeChanged(const platform::Notification*) {
    const QSizeF content = contentSize();
    QRectF frame = adjustForBackgroundStyle(
        QRectF(0, 0, static_cast<float>(content.width()), static_cast<float>(content.height())));
    platform::Window* parent = parentWindow();
    // Without a parent or relative alignment, the frame keeps the origin that
    // adjustForBackgroundStyle gave it.
    if (parent && (_alignStyle & kCNAlignRelativeMask) == kCNAlignRelative) {
        const QRectF p = parent->frame();
        const float px = static_cast<float>(p.x()), py = static_cast<float>(p.y());
        const float pw = static_cast<float>(p.width()), ph = static_cast<float>(p.height());
        const float fw = static_cast<float>(frame.width()), fh = static_cast<float>(frame.height());
        float x = px, y = py;
        // The frame is measured with its border. Parent x 50 and width 800, frame width 114,
        // padding 10: centred 393, right 726, left 60. Centring ignores the padding.
        switch (_alignStyle & kCNAlignHorizontalMask) {
            case kCNAlignCenter:
                x = px + (pw - fw) * 0.5f;
                break;
            case kCNAlignRight:
                x = px + pw - fw - _padding;
                break;
            case kCNAlignLeft:
                x = px + _padding;
                break;
            default:
                break;
        }
        // Window y grows upwards here, unlike in the painting code. Parent y 100 and height 600,
        // frame height 34, padding 10: middle 383, top 656, bottom 110.
        switch (_alignStyle & kCNAlignVerticalMask) {
            case kCNAlignMiddle:
                y = py + (ph - fh) * 0.5f;
                break;
            case kCNAlignTop:
                y = py + ph - fh - _padding;
                break;
            case kCNAlignBottom:
                y = py + _padding;
                break;
            default:
                break;
        }
        frame.moveTo(x, y);
    }
    adoptNewOverlayFrame(frame);
    CN_TRACE(QStringLiteral("%1: Overlay Frame After Recalc: x:%2 y:%3 w:%4 h:%5")
                 .arg(className())
                 .arg(static_cast<int>(frame.x()))
                 .arg(static_cast<int>(frame.y()))
                 .arg(static_cast<int>(frame.width()))
                 .arg(static_cast<int>(frame.height())));
    setFrame(frame, true);
}

void CNChildOverlay::parentSizeChanged(const platform::Notification&) {
    contentSizeChanged(nullptr);
}

// Pairs style keys with the code that reapplies them; a null style gives off or 0, as in the
// constructor. The table is static, so the returned span stays valid.
std::span<const CNStyleAttribute<CNChildOverlay>> CNChildOverlay::styleAttributeTable() {
    using O = CNChildOverlay;
    using S = CNOverlayStyleDefaults;
    static const CNStyleAttribute<O> table[] = {
        {&CNStyleBackgroundOn, [](O& o, const S* s) { o.setBackgroundOn(s && s->backgroundOn()); }},
        {&CNStyleBackgroundRounded,
         [](O& o, const S* s) { o.setBackgroundRounded(s && s->backgroundRounded()); }},
        {&CNStyleBackgroundRadius, [](O& o, const S* s) { o.setRadius(s ? s->backgroundRadius() : 0); }},
        {&CNStyleFrameOn, [](O& o, const S* s) { o.setFrameOn(s && s->frameOn()); }},
        {&CNStyleFrameWidth, [](O& o, const S* s) { o.setFrameWidth(s ? s->frameWidth() : 0); }},
        {&CNStyleAlignment,
         [](O& o, const S* s) {
             // Written directly, since setAlignmentStyle would return early on an equal value;
             // here the layout is recomputed in any case.
             o._alignStyle = s ? static_cast<uint32_t>(s->alignment()) : 0;
             o.contentSizeChanged(nullptr);
         }},
    };
    return table;
}

bool CNChildOverlay::preferencesChanged(const platform::Notification& notification) {
    // News about anything but this overlay's own style goes straight to the base, and so does a
    // change that CNApplyStyleAttributes does not report as handled. The defaults may be null,
    // which the table's entries accept.
    if (!notification.isObject(style())) return CNStyledOverlay::preferencesChanged(notification);
    const auto defaults = CNOverlayStyleDefaults::overlayStyleDefaultsWithKey(style());
    if (CNApplyStyleAttributes(styleAttributeTable(), *this, defaults.get(), notification.userInfo))
        return true;
    return CNStyledOverlay::preferencesChanged(notification);
}
