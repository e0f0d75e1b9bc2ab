#include "overlays/text_overlay.h"

#include "overlays/style_attribute_table.h"
#include "platform/core/file_names.h"
#include "platform/core/log.h"
#include "settings/keys.h"
#include "settings/overlay_style.h"
#include "settings/user_defaults.h"

#include <QCoreApplication>
#include <QFontDatabase>
#include <QGuiApplication>
#include <QPainter>
#include <QScreen>
#include <QTextLayout>

#include <algorithm>
#include <cmath>
#include <vector>

namespace {

// A style size counts as pixels at 96 dpi: Qt's points are 1/72 inch.
constexpr double kPointsPerStylePoint = 72.0 / 96.0;

// The largest screen, or `frame` where that is larger: a text view draws no more than a screen
// shows. Without screens (an offscreen platform), a 4K screen.
QSizeF sizeLimitFor(const QSizeF& frame) {
    QSizeF limit(0, 0);
    for (const QScreen* screen : QGuiApplication::screens())
        limit = limit.expandedTo(screen->geometry().size());
    if (limit.isEmpty()) limit = QSizeF(3840, 2160);
    return limit.expandedTo(frame);
}

// The slots of the shared overlays, emptied when the application object goes.
std::vector<std::unique_ptr<CNTextOverlay>*>& sharedSlots() {
    // A static inside the function is built on first use, whatever the initialisation order of
    // other files. It holds addresses, so each slot must stay in place for the rest of the
    // program.
    static std::vector<std::unique_ptr<CNTextOverlay>*> list;
    return list;
}

// Empties the slots but leaves them listed. Resetting a slot that is already empty has no effect.
void releaseSharedOverlays() {
    for (std::unique_ptr<CNTextOverlay>* slot : sharedSlots()) slot->reset();
}

// The text as the layout takes it: every line end (CRLF, LF, CR) one line separator. `formats`
// index `text`; their positions move with the CRLFs that become one character.
QString layoutText(const QString& text, const CNTextView::FormatRanges& formats,
                   CNTextView::FormatRanges* laidOut) {
    QString s;
    s.reserve(text.size());
    // shift[i]: how many characters fewer lie before position i in the laid-out text.
    std::vector<int> shift;
    // The table has one entry more than the text because a range's end may be the position after
    // the last character. Plain text skips it.
    if (!formats.isEmpty()) shift.assign(static_cast<size_t>(text.size()) + 1, 0);
    int removed = 0;
    for (qsizetype i = 0; i < text.size(); ++i) {
        if (!shift.empty()) shift[static_cast<size_t>(i)] = removed;
        const QChar c = text[i];
        if (c == u'\r' && i + 1 < text.size() && text[i + 1] == u'\n') {
            s.append(QChar::LineSeparator);
            // The line feed is consumed here, so its own table entry is filled here too; a
            // position between the two characters then maps to the separator.
            ++i;
            ++removed;
            if (!shift.empty()) shift[static_cast<size_t>(i)] = removed;
        } else if (c == u'\r' || c == u'\n') {
            s.append(QChar::LineSeparator);
        } else {
            s.append(c);
        }
    }
    if (!shift.empty()) shift[static_cast<size_t>(text.size())] = removed;
    if (laidOut) {
        laidOut->clear();
        const int length = static_cast<int>(text.size());
        for (const QTextLayout::FormatRange& range : formats) {
            // Trims a range to the text: over 5 characters, a start of 3 with length 10 becomes 3
            // to 5. A range that lies wholly outside comes out empty and is dropped.
            const int start = std::clamp(range.start, 0, length);
            const int end = std::clamp(range.start + range.length, start, length);
            if (end == start) continue;
            QTextLayout::FormatRange moved = range;
            // In "a", CR, LF, "b" a range on the "b" starts at 3 with length 1. One character was
            // removed before it, so it moves to 2, and its end moves from 4 to 3, keeping the
            // length at 1.
            moved.start = start - shift[static_cast<size_t>(start)];
            moved.length = (end - shift[static_cast<size_t>(end)]) - moved.start;
            laidOut->append(moved);
        }
    }
    return s;
}

}  // namespace

// Fonts

QFont CNConvertFontToSize(const QFont& font, float size) {
    // A style size of 12 becomes 9 points. Zero, negative and non-finite sizes leave the font's
    // own size in place, as for an overlay whose style has no defaults and so has size 0.
    QFont converted = font;
    if (size > 0 && std::isfinite(size))
        converted.setPointSizeF(static_cast<double>(size) * kPointsPerStylePoint);
    return converted;
}

// The inverse of CNConvertFontToSize(): 9 points read back as 12. Qt reports -1 for a font sized
// in pixels, so the result is then negative, which CNConvertFontToSize() ignores.
float CNFontPointSize(const QFont& font) {
    return static_cast<float>(font.pointSizeF() / kPointsPerStylePoint);
}

// A family that is empty or not installed falls back to the application font, which keeps its own
// weight and slant; a family that is found starts upright at normal weight.
QFont CNFontWithFamilyName(const QString& family, float size) {
    QFont font;
    if (!family.isEmpty() && QFontDatabase::hasFamily(family)) {
        font = QFont(family);
        font.setWeight(QFont::Normal);
        font.setItalic(false);
    } else {
        font = QGuiApplication::font();
    }
    return CNConvertFontToSize(font, size);
}

// CNTextView

CNTextView::CNTextView(const QRectF& frame, float containerWidth, QWidget* parent)
    : QWidget(parent),
      _containerWidth(containerWidth),
      _frame(frame),
      _sizeLimit(sizeLimitFor(frame.size())) {
    setAttribute(Qt::WA_TransparentForMouseEvents);
    setAttribute(Qt::WA_NoSystemBackground);
    setFocusPolicy(Qt::NoFocus);
    _font = CNConvertFontToSize(QGuiApplication::font(), 12.0f);
    applyGeometry();
    show();
}

CNTextView::~CNTextView() = default;

// Rendering waits for the next paint event. Qt merges pending updates, so several setters in a row
// cost one render.
void CNTextView::invalidate() {
    _cacheValid = false;
    update();
}

void CNTextView::setString(const QString& string) {
    setStyledString(string, {});
}

void CNTextView::setStyledString(const QString& string, const FormatRanges& formats) {
    if (string == _string && formats == _formats) return;
    if (string != _string) _cutReported = false;
    _string = string;
    _formats = formats;
    invalidate();
}

void CNTextView::setFont(const QFont& font) {
    _font = font;
    invalidate();
}

void CNTextView::setTextColor(const QColor& color) {
    _textColor = color;
    invalidate();
}

void CNTextView::setContainerWidth(float width) {
    _containerWidth = width;
    invalidate();
}

// The margin depends on the shadow, so the widget's geometry must be worked out again along with
// the image.
void CNTextView::setShadow(std::unique_ptr<CNShadow> shadow) {
    _shadow = std::move(shadow);
    setNeedsDisplay();
}

void CNTextView::setNeedsDisplay() {
    applyGeometry();
    invalidate();
}

// Extra room on each side for the shadow, plus one pixel against rounding. A reach of 8 gives 9;
// without a shadow the widget is as large as the text frame.
int CNTextView::margin() const {
    return _shadow ? static_cast<int>(std::ceil(_shadow->reach())) + 1 : 0;
}

// _frame describes the text alone, while the widget is larger by the margin on every side. With a
// margin of 9, a frame at (10.4, 5) sized 100.2x20 gives a widget at (1, -4) sized 119x38. Sizes
// round up so that the last glyph is not cut.
void CNTextView::applyGeometry() {
    const int m = margin();
    const QRect r(static_cast<int>(std::lround(_frame.x())) - m,
                  static_cast<int>(std::lround(_frame.y())) - m,
                  static_cast<int>(std::ceil(_frame.width())) + 2 * m,
                  static_cast<int>(std::ceil(_frame.height())) + 2 * m);
    if (r != geometry()) setGeometry(r);
}

// Moving does not alter the rendered image, so the cache stays valid; setFrameSize() changes the
// image's dimensions and has to drop it.
void CNTextView::setFrameOrigin(const QPointF& origin) {
    _frame.moveTo(origin);
    applyGeometry();
}

void CNTextView::setFrameSize(const QSizeF& requested) {
    const QSizeF size = requested.boundedTo(_sizeLimit);
    if (size == _frame.size()) return;
    _frame.setSize(size);
    applyGeometry();
    invalidate();
}

qsizetype CNTextView::laidOutLength() const {
    qsizetype length = std::min(_string.size(), kMaxLaidOutCharacters);
    // A character of two code units stays whole.
    if (length < _string.size() && length > 0 && _string.at(length - 1).isHighSurrogate()) --length;
    return length;
}

void CNTextView::reportCut(int lines, bool linesCut) const {
    const qsizetype length = laidOutLength();
    if (_cutReported || (length == _string.size() && !linesCut)) return;
    _cutReported = true;
    platform::logAlways(
        QStringLiteral("CNTextView: a text of %1 characters does not fit the screen; its first %2 "
                       "characters are laid out and %3 lines of them drawn.")
            .arg(_string.size())
            .arg(length)
            .arg(lines));
}

void CNTextView::prepare(QTextLayout& layout) const {
    FormatRanges formats;
    const qsizetype length = laidOutLength();
    const QString shown = length < _string.size() ? _string.left(length) : _string;
    layout.setText(layoutText(shown, _formats, _formats.isEmpty() ? nullptr : &formats));
    layout.setFont(_font);
    if (!formats.isEmpty()) layout.setFormats(formats);
    layOut(layout);
}

void CNTextView::layOut(QTextLayout& layout) const {
    QTextOption option;
    option.setAlignment(Qt::AlignLeft | Qt::AlignAbsolute);
    option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
    layout.setTextOption(option);
    layout.setCacheEnabled(true);
    const qreal container = std::min<qreal>(_containerWidth, _sizeLimit.width());
    const qreal width = std::max<qreal>(1.0, container - 2.0 * kLinePadding);
    qreal y = 0;
    qreal widest = 0;
    int lines = 0;
    bool linesCut = false;
    layout.beginLayout();
    for (QTextLine line = layout.createLine(); line.isValid(); line = layout.createLine()) {
        line.setLeadingIncluded(true);
        line.setLineWidth(width);
        line.setPosition(QPointF(kLinePadding, y));
        y += line.height();
        widest = std::max(widest, line.naturalTextWidth());
        // Lines below the screen's bottom are not laid out.
        if (++lines >= kMaxLines || y >= _sizeLimit.height()) {
            linesCut = line.textStart() + line.textLength() < layout.text().size();
            break;
        }
    }
    layout.endLayout();
    reportCut(lines, linesCut);
    // Every line centred on the widest one.
    for (int i = 0; i < layout.lineCount(); ++i) {
        QTextLine line = layout.lineAt(i);
        line.setPosition(QPointF(kLinePadding + (widest - line.naturalTextWidth()) * 0.5, line.y()));
    }
}

// Runs a complete layout on each call. Its width is that of the widest line and not of the
// container, so the overlay shrinks around short text.
QSizeF CNTextView::usedSize() const {
    QTextLayout layout(QString(), _font, this);
    prepare(layout);
    qreal widest = 0;
    qreal height = 0;
    for (int i = 0; i < layout.lineCount(); ++i) {
        widest = std::max(widest, layout.lineAt(i).naturalTextWidth());
        height += layout.lineAt(i).height();
    }
    return QSizeF(widest + 2.0 * kLinePadding, height);
}

void CNTextView::sizeToFit() {
    // A larger screen connected since (a projector) raises the limit.
    _sizeLimit = sizeLimitFor(_sizeLimit);
    const QSizeF used = usedSize();
    setFrameSize(QSizeF(std::clamp<qreal>(used.width(), 1.0, std::max<qreal>(1.0, _sizeLimit.width())),
                        std::clamp<qreal>(used.height(), 1.0, std::max<qreal>(1.0, _sizeLimit.height()))));
}

QImage CNTextView::renderText(qreal dpr) const {
    const int m = margin();
    const QSize logical(static_cast<int>(std::ceil(_frame.width())) + 2 * m,
                        static_cast<int>(std::ceil(_frame.height())) + 2 * m);
    const QSize pixels(static_cast<int>(std::ceil(logical.width() * dpr)),
                       static_cast<int>(std::ceil(logical.height() * dpr)));
    QImage glyphs(pixels, QImage::Format_ARGB32_Premultiplied);
    glyphs.setDevicePixelRatio(dpr);
    // A new QImage holds undefined pixels, so it is cleared before anything is drawn on it.
    glyphs.fill(Qt::transparent);
    {
        // The layout takes its metrics from the widget, as in usedSize(), not from the image. The
        // block ends the painter before the glyph image is read below.
        QTextLayout layout(QString(), _font, this);
        prepare(layout);
        QPainter painter(&glyphs);
        painter.setRenderHint(QPainter::TextAntialiasing);
        // The pen colours the text that has no colour of its own; a run whose format sets a
        // foreground overrides it.
        painter.setPen(_textColor.isValid() ? _textColor : QColor(Qt::black));
        layout.draw(&painter, QPointF(m, m));
    }
    if (!_shadow) return glyphs;
    QImage composed(pixels, QImage::Format_ARGB32_Premultiplied);
    composed.setDevicePixelRatio(dpr);
    composed.fill(Qt::transparent);
    QPainter painter(&composed);
    _shadow->set(painter, glyphs, QPointF(0, 0));
    painter.drawImage(QPointF(0, 0), glyphs);
    return composed;
}

void CNTextView::paintEvent(QPaintEvent*) {
    const qreal dpr = devicePixelRatioF();
    // The shadow's flag is tested because its setters act on the shadow object and cannot reach
    // this view's cache. The pixel ratio changes when the window moves to a screen of another
    // density.
    if (!_cacheValid || (_shadow && _shadow->isChanged()) || _cache.devicePixelRatio() != dpr) {
        if (_shadow) _shadow->clearChanged();
        _cache = renderText(dpr);
        _cacheValid = true;
    }
    QPainter painter(this);
    painter.drawImage(QPointF(0, 0), _cache);
}

// CNTextOverlay

std::unique_ptr<CNTextOverlay> CNTextOverlay::textOverlayWithParent(platform::Window* parent) {
    return std::make_unique<CNTextOverlay>(parent);
}

std::unique_ptr<CNTextOverlay> CNTextOverlay::textOverlayWithParent(platform::Window* parent,
                                                                    const QString& style) {
    return std::make_unique<CNTextOverlay>(parent, style);
}

CNTextOverlay::CNTextOverlay(platform::Window* parent) : CNTextOverlay(parent, CNDefaultOverlayStyle) {}

// The parent's frame serves as the initial rectangle and wrapping width; attaching comes after
// construction, when the overlay is complete.
CNTextOverlay::CNTextOverlay(platform::Window* parent, const QString& style)
    : CNTextOverlay(parent ? parent->frame() : QRectF(), style) {
    if (parent) parent->addChildWindow(this, platform::kWindowAbove);
}

CNTextOverlay::CNTextOverlay(const QRectF& contentRect, const QString& style)
    : CNChildOverlay(contentRect, style) {
    // The content view is the Qt parent and deletes the view, so _view is a plain pointer.
    _view = new CNTextView(QRectF(QPointF(0, 0), contentRect.size()), static_cast<float>(contentRect.width()),
                           contentView());
    auto defaults = CNOverlayStyleDefaults::overlayStyleDefaultsWithKey(style);
    _base_font_size = defaults ? static_cast<float>(defaults->textFontSize()) : 0.0f;
    _min_font_size =
        static_cast<float>(CNUserDefaults::standardUserDefaults()->integerForKey(CNOverlayTextFontSizeMin));
    // The minimum never exceeds the style's size: a preference of 24 with a style of 18 gives 18.
    // The two size setters keep this rule later on.
    if (_min_font_size > _base_font_size) _min_font_size = _base_font_size;
    _view->setFont(CNFontWithFamilyName(defaults ? defaults->textFontName() : QString(), _base_font_size));
    setTextColor(defaults ? defaults->textColor() : QColor());
    setShadowOn(defaults && defaults->shadowOn());
    // Virtual calls cannot reach a subclass from here, so one with its own size rule has to run it
    // again in its constructor, as CNTextSubView does.
    CNTextOverlay::recalculateFontSize();
    contentSizeChanged(nullptr);
}

CNTextOverlay::~CNTextOverlay() = default;

QString CNTextOverlay::text() const {
    return _view->string();
}

void CNTextOverlay::setText(const QString& text) {
    setStyledText(text, {});
}

void CNTextOverlay::setStyledText(const QString& given, const CNTextView::FormatRanges& formats) {
    // A file name's bytes that are not UTF-8 show as U+FFFD (one for one: the ranges stay).
    const QString text = platform::FileNames::forDisplay(given);
    // A null string counts as empty.
    if (text == _view->string() && formats == _view->formats()) return;
    CN_TRACE(QStringLiteral("%1: Set Text: %2")
                 .arg(className(), text.size() > 1000 ? text.left(1000) + QStringLiteral("...") : text));
    _view->setStyledString(text.isNull() ? QString(QLatin1String("")) : text, formats);
    sizeToFit();
}

// Adds an eighth of the font size below the measured height, for example 4 for a size of 32. The
// view is fitted afresh first, so the extra does not add up over repeated calls.
void CNTextOverlay::sizeToFit() {
    _view->sizeToFit();
    const QSizeF fitted = _view->frame().size();
    const double extra = 0.125 * static_cast<double>(CNFontPointSize(_view->font()));
    _view->setFrameSize(
        QSizeF(fitted.width(), static_cast<float>(static_cast<double>(fitted.height()) + extra)));
    contentSizeChanged(nullptr);
}

QSizeF CNTextOverlay::contentSize() {
    return _view ? _view->bounds().size() : QSizeF(0, 0);
}

// Splits the difference evenly on both sides: text of 100x40 in a frame of 120x50 goes to (10, 5).
// A frame smaller than the text gives a negative origin, which still centres it.
void CNTextOverlay::adoptNewOverlayFrame(const QRectF& frame) {
    if (!_view) return;
    const QSizeF size = _view->frame().size();
    _view->setFrameOrigin(
        QPointF((frame.width() - size.width()) * 0.5, (frame.height() - size.height()) * 0.5));
    _view->setNeedsDisplay();
}

void CNTextOverlay::setTextFont(const QFont& font) {
    _view->setFont(font);
    sizeToFit();
}

// Carries over the size currently shown, which a subclass may have scaled, and not the base size.
void CNTextOverlay::setTextFontName(const QString& family) {
    setTextFont(CNFontWithFamilyName(family, CNFontPointSize(_view->font())));
    CN_TRACE(QStringLiteral("%1: Changed text font to \"%2\"").arg(className(), family));
}

// Lowers the minimum along with the size when needed: with a minimum of 20, setting 16 makes both
// 16. recalculateFontSize() is virtual, so a subclass can turn the base size into another one for
// display.
void CNTextOverlay::setTextFontSize(float size) {
    if (size == _base_font_size) return;
    if (_min_font_size > size) _min_font_size = size;
    _base_font_size = size;
    CN_TRACE(QStringLiteral("%1: Changed text size to: %2")
                 .arg(className())
                 .arg(static_cast<double>(size), 0, 'f', 0));
    recalculateFontSize();
}

// The counterpart of setTextFontSize(): a minimum above the base size raises the base to match, so
// 50 over a base of 40 makes both 50.
void CNTextOverlay::setTextFontSizeMin(float size) {
    if (size == _min_font_size) return;
    if (size > _base_font_size) _base_font_size = size;
    _min_font_size = size;
    CN_TRACE(QStringLiteral("%1: Changed minimum text size to: %2")
                 .arg(className())
                 .arg(static_cast<double>(size), 0, 'f', 0));
    recalculateFontSize();
}

void CNTextOverlay::recalculateFontSize() {
    _view->setFont(CNConvertFontToSize(_view->font(), _base_font_size));
    sizeToFit();
}

void CNTextOverlay::setTextColor(const QColor& color) {
    _view->setTextColor(color);
    setFrameColor(color);  // a framed background is stroked in the text colour
    sizeToFit();
    CN_TRACE(QStringLiteral("%1: Changed text color to: %2").arg(className(), KTStringFromColor(color)));
}

// Switching off discards the shadow object with any offset, blur or colour set on it; switching on
// again starts from the style's values. Switching on when there is a shadow already keeps its
// current settings.
void CNTextOverlay::setShadowOn(bool on) {
    if (!on) {
        _view->setShadow(nullptr);
        _view->setNeedsDisplay();
        return;
    }
    if (!_view->shadow()) {
        auto defaults = CNOverlayStyleDefaults::overlayStyleDefaultsWithKey(style());
        auto shadow = std::make_unique<CNShadow>();
        if (defaults) {
            shadow->setShadowOffset(defaults->shadowOffset());
            shadow->setShadowBlurRadius(defaults->shadowBlurRadius());
            shadow->setShadowColor(defaults->shadowColor());
        }
        _view->setShadow(std::move(shadow));
    }
    _view->setNeedsDisplay();
}

// Has no effect while the shadow is off. Offset and blur both change the shadow's reach, so the
// view must recompute its margin and not just repaint; setNeedsDisplay() does both.
void CNTextOverlay::setShadowOffset(const QSizeF& offset) {
    if (CNShadow* shadow = _view->shadow()) shadow->setShadowOffset(offset);
    _view->setNeedsDisplay();
}

void CNTextOverlay::setShadowBlurRadius(float radius) {
    if (CNShadow* shadow = _view->shadow()) shadow->setShadowBlurRadius(radius);
    _view->setNeedsDisplay();
}

void CNTextOverlay::setShadowColor(const QColor& color) {
    if (CNShadow* shadow = _view->shadow()) shadow->setShadowColor(color);
    _view->setNeedsDisplay();
}

std::span<const CNStyleAttribute<CNTextOverlay>> CNTextOverlay::styleAttributeTable() {
    using O = CNTextOverlay;
    using S = CNOverlayStyleDefaults;
    // Static because the returned span points into it. Each entry ties a style key to the setter
    // that applies it, and each accepts a null style and then uses a fallback.
    static const CNStyleAttribute<O> table[] = {
        {&CNStyleTextColor, [](O& o, const S* s) { o.setTextColor(s ? s->textColor() : QColor()); }},
        {&CNStyleTextFontName,
         [](O& o, const S* s) { o.setTextFontName(s ? s->textFontName() : QString()); }},
        {&CNStyleTextFontSize,
         [](O& o, const S* s) {
             // With no style the current base size is passed back, which setTextFontSize()
             // recognises as unchanged.
             o.setTextFontSize(s ? static_cast<float>(s->textFontSize()) : o._base_font_size);
         }},
        {&CNStyleShadowOn, [](O& o, const S* s) { o.setShadowOn(s && s->shadowOn()); }},
        {&CNStyleShadowColor, [](O& o, const S* s) { o.setShadowColor(s ? s->shadowColor() : QColor()); }},
        {&CNStyleShadowRadius,
         [](O& o, const S* s) { o.setShadowBlurRadius(s ? s->shadowBlurRadius() : 0.0f); }},
        {&CNStyleShadowOffset, [](O& o, const S* s) { o.setShadowOffset(s ? s->shadowOffset() : QSizeF()); }},
    };
    return table;
}

// A notification about this overlay's style goes first to the table above, and to the base class
// if nothing there takes it. The minimum size has a notification object of its own, since it is
// read from one key whatever the style.
bool CNTextOverlay::preferencesChanged(const platform::Notification& notification) {
    if (notification.isObject(style())) {
        const auto defaults = CNOverlayStyleDefaults::overlayStyleDefaultsWithKey(style());
        if (CNApplyStyleAttributes(styleAttributeTable(), *this, defaults.get(), notification.userInfo))
            return true;
        return CNChildOverlay::preferencesChanged(notification);
    }
    if (notification.isObject(CNOverlayTextFontSizeMin)) {
        setTextFontSizeMin(static_cast<float>(
            CNUserDefaults::standardUserDefaults()->integerForKey(CNOverlayTextFontSizeMin)));
        return false;
    }
    return CNChildOverlay::preferencesChanged(notification);
}

// Shared instances

namespace {

CNTextOverlay::MainWindowSource& mainWindowSource() {
    static CNTextOverlay::MainWindowSource source;
    return source;
}

}  // namespace

void CNTextOverlay::setMainWindowSource(MainWindowSource source) {
    mainWindowSource() = std::move(source);
}

// Creates the overlay on first use and returns the same one afterwards. One made while there was
// no main window is attached on a later call that finds one; one that already has a parent is
// returned untouched. The slot is captured by reference and listed by address, so it must outlive
// both the windows and the application object.
CNTextOverlay* CNTextOverlay::sharedOverlay(std::unique_ptr<CNTextOverlay>& slot, const Maker& make) {
    // The source itself may be unset, which counts as having no main window.
    platform::Window* main = mainWindowSource() ? mainWindowSource()() : nullptr;
    auto attachTo = [&slot](platform::Window* window) {
        // The overlay goes with its window.
        QObject::connect(window, &QObject::destroyed, [overlay = slot.get(), &slot] {
            // The slot may hold a newer overlay by the time this window is destroyed; the
            // comparison keeps that one alive.
            if (slot.get() == overlay) slot.reset();
        });
        slot->orderFront();
    };
    if (!slot) {
        // The list is never emptied, so the routine is registered once. Qt runs it while the
        // application object is being destroyed, before static destructors could reach the slots.
        if (sharedSlots().empty()) qAddPostRoutine(releaseSharedOverlays);
        // A slot that was reset with its window is filled again here and must not be listed twice.
        if (std::find(sharedSlots().begin(), sharedSlots().end(), &slot) == sharedSlots().end())
            sharedSlots().push_back(&slot);
        slot = make(main);
        if (main) attachTo(main);
    } else if (main && !slot->parentWindow()) {
        main->addChildWindow(slot.get(), platform::kWindowAbove);
        attachTo(main);
    }
    return slot.get();
}
