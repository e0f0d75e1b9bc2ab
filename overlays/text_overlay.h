#pragma once
// CNTextOverlay: a child overlay showing one block of centred, wrapped text in one font with
// an optional blurred drop shadow, sized to fit its text and placed by its style's alignment.
// The feedback overlay, the on-screen display and the text subtitle view are text overlays.
//
// CNTextView draws the text (QTextLayout, one font, one colour) inside the overlay's content
// view, optionally with styled runs (italic, bold, underline, colour) laid over that font and
// colour, which the text subtitle view uses for the markup of subtitle files; CNShadow holds the shadow's
// offset, blur radius and colour and draws it beneath the text. Fonts are found by family name through the
// system's font database, falling back to the desktop's default font. Characters the font has no
// glyph for (Chinese, Japanese, Korean in a Latin style font) are drawn from another installed face
// that has them, as fontconfig orders the fallbacks: the view lays out and draws through
// QTextLayout with font merging on, and no font made here may turn merging off.
//
// Sizes are in points of the window layer. Font sizes count as pixels at 96 dpi (a 24-point
// text has an em of 24 pixels there) and follow the desktop's font resolution. Main thread only.

#include "overlays/child_overlay.h"
#include "overlays/text_shadow.h"

#include <QColor>
#include <QFont>
#include <QImage>
#include <QList>
#include <QRectF>
#include <QSizeF>
#include <QString>
#include <QTextLayout>
#include <QWidget>

#include <functional>
#include <memory>
#include <span>

class QPainter;

// Stands for an unbounded length in text layout sizes.
inline constexpr float CNLargeNumberForText = 1.0e7f;

// The regular face of `family` at `size` points, or the desktop's
// default font at that size when the system has no such family.
QFont CNFontWithFamilyName(const QString& family, float size);
// The same font at `size` points.
QFont CNConvertFontToSize(const QFont& font, float size);
// The size of `font` in points of the window layer.
float CNFontPointSize(const QFont& font);

class CNTextView : public QWidget {
    Q_OBJECT
  public:
    // The line fragment padding on each side of a line.
    static constexpr float kLinePadding = 5.0f;
    // The most of a string that is laid out and drawn: more characters than a screen can show
    // only cost time and memory (a word of megabytes freezes the layout). The rest is cut, and
    // the cut logged once per string.
    static constexpr qsizetype kMaxLaidOutCharacters = 4096;
    static constexpr int kMaxLines = 200;

    // Lines wrap at `containerWidth`; the frame is the view's
    // place in the overlay's content view (origin at its top left). No shadow. The frame never
    // grows beyond the size limit: the largest screen (looked at again at each sizeToFit), or the
    // first frame when that is larger.
    CNTextView(const QRectF& frame, float containerWidth, QWidget* parent = nullptr);
    ~CNTextView() override;

    // Runs of the string drawn in another style: each range's format (italic, weight,
    // underline, foreground) lies over the view's font and text colour. Positions index the
    // string as given; line ends of any form count as they stand there.
    using FormatRanges = QList<QTextLayout::FormatRange>;

    QString string() const { return _string; }
    // Plain text: the whole string in the view's font and colour.
    void setString(const QString& string);
    // The string with styled runs; an unchanged pair does nothing.
    void setStyledString(const QString& string, const FormatRanges& formats);
    FormatRanges formats() const { return _formats; }
    QFont font() const { return _font; }
    void setFont(const QFont& font);
    QColor textColor() const { return _textColor; }
    void setTextColor(const QColor& color);
    float containerWidth() const { return _containerWidth; }
    void setContainerWidth(float width);

    CNShadow* shadow() const { return _shadow.get(); }
    // Keeps the new shadow (none removes it), lets the old one go, marks the view for display.
    void setShadow(std::unique_ptr<CNShadow> shadow);

    // The view's frame and bounds, without the room its shadow takes beyond them.
    QRectF frame() const { return _frame; }
    QRectF bounds() const { return QRectF(QPointF(0, 0), _frame.size()); }
    void setFrameOrigin(const QPointF& origin);
    void setFrameSize(const QSizeF& size);
    // The size the laid-out text takes: the widest line plus its padding, and the lines' heights.
    // Lines are laid out while they fit the size limit's height, at most kMaxLines of them.
    QSizeF usedSize() const;
    // The framework's sizeToFit: the frame takes the used size, within 1 x 1 and the size limit.
    void sizeToFit();
    // The largest frame the view takes, and so the largest picture it draws.
    QSizeF sizeLimit() const { return _sizeLimit; }
    // How many characters of the string are laid out (the string's length up to
    // kMaxLaidOutCharacters).
    qsizetype laidOutLength() const;
    void setNeedsDisplay();

  protected:
    // Applies the shadow, then draws the text.
    void paintEvent(QPaintEvent* event) override;

  private:
    void invalidate();
    void applyGeometry();
    // Gives `layout` the text and runs as they are laid out, and lays it out.
    void prepare(QTextLayout& layout) const;
    void layOut(QTextLayout& layout) const;
    QImage renderText(qreal dpr) const;
    int margin() const;
    // Logs once per string that it did not fit (`lines`: how many were laid out).
    void reportCut(int lines, bool linesCut) const;

    QString _string;
    FormatRanges _formats;
    QFont _font;
    QColor _textColor = Qt::white;
    float _containerWidth;
    QRectF _frame;
    QSizeF _sizeLimit;
    std::unique_ptr<CNShadow> _shadow;
    QImage _cache;
    bool _cacheValid = false;
    mutable bool _cutReported = false;
};

template <typename Owner>
struct CNStyleAttribute;

class CNTextOverlay : public CNChildOverlay {
    Q_OBJECT
  public:
    // New plain text overlays attached to `parent`, owned by the caller.
    static std::unique_ptr<CNTextOverlay> textOverlayWithParent(platform::Window* parent);
    static std::unique_ptr<CNTextOverlay> textOverlayWithParent(platform::Window* parent,
                                                                const QString& style);

    // Over the parent's frame as content rectangle, then added to the parent as a child above
    // it.
    explicit CNTextOverlay(platform::Window* parent);
    CNTextOverlay(platform::Window* parent, const QString& style);
    // Unattached over `contentRect`: empty text in the style's font, size, colour and shadow. It
    // applies this class's size rule; a subclass with its own rule applies it after.
    CNTextOverlay(const QRectF& contentRect, const QString& style);
    ~CNTextOverlay() override;

    CNTextView* textView() const { return _view; }
    QString text() const;
    // None counts as empty; an unchanged text does nothing.
    void setText(const QString& text);
    // The same with styled runs over the text (CNTextView::setStyledString); an unchanged text
    // with unchanged runs does nothing.
    void setStyledText(const QString& text, const CNTextView::FormatRanges& formats);
    void setTextFont(const QFont& font);
    void setTextFontName(const QString& family);
    void setTextFontSize(float size);
    void setTextFontSizeMin(float size);
    void setTextColor(const QColor& color);
    float baseFontSize() const { return _base_font_size; }
    float minFontSize() const { return _min_font_size; }

    // Gives the text view the base size.
    virtual void recalculateFontSize();
    // Sizes the text view to its text (plus an eighth of the font size in height) and re-lays
    // out the overlay.
    void sizeToFit();

    void setShadowOn(bool on);
    // These change the current shadow; while the shadow is off they do nothing.
    void setShadowOffset(const QSizeF& offset);
    void setShadowBlurRadius(float radius);
    void setShadowColor(const QColor& color);

    QSizeF contentSize() override;
    void adoptNewOverlayFrame(const QRectF& frame) override;
    bool preferencesChanged(const platform::Notification& notification) override;
    // The style attributes this class follows and what a change of each does.
    static std::span<const CNStyleAttribute<CNTextOverlay>> styleAttributeTable();

    // Where the shared overlays find the main window they are children of: set once by the
    // application controller (an empty function, or none set: no main window).
    using MainWindowSource = std::function<platform::Window*()>;
    static void setMainWindowSource(MainWindowSource source);

  protected:
    // The shared overlays (feedback, on-screen display) keep their one instance in `slot`: made
    // by `make` on first use as a child of the main window and brought to the front, it lives as
    // long as that window. Made while there is no main window, it waits unattached and joins the
    // main window at the first call that finds one.
    using Maker = std::function<std::unique_ptr<CNTextOverlay>(platform::Window* parent)>;
    static CNTextOverlay* sharedOverlay(std::unique_ptr<CNTextOverlay>& slot, const Maker& make);

    CNTextView* _view = nullptr;
    float _base_font_size = 0;
    float _min_font_size = 0;
};
