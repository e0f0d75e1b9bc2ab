#include "subtitling/subtitle_views.h"

#include "platform/core/log.h"
#include "playback/movie_view.h"
#include "settings/keys.h"
#include "subtitles/subtitle.h"
#include "subtitles/vobsub/vobsub_subtitles.h"
#include "subtitling/subtitle_markup.h"
#include "subtitling/subtitle_view_context.h"

#include <algorithm>
#include <cmath>
#include <typeinfo>

namespace {

void traceFrame(const QString& className, const QRectF& f) {
    CN_TRACE(QStringLiteral("%1: Subtitles Frame After Recalc: x:%2 y:%3 w:%4 h:%5")
                 .arg(className)
                 .arg(static_cast<int>(f.x()))
                 .arg(static_cast<int>(f.y()))
                 .arg(static_cast<int>(f.width()))
                 .arg(static_cast<int>(f.height())));
}

// The markup of an entry is read this far: the view lays out at most
// CNTextView::kMaxLaidOutCharacters of the text, and the tags among them take some more.
constexpr qsizetype kMaxMarkupCharacters = 4 * CNTextView::kMaxLaidOutCharacters;

bool drawsSomething(const QString& text) {
    return std::any_of(text.begin(), text.end(), [](QChar c) { return !c.isSpace(); });
}

}  // namespace

// CNTextSubView

std::unique_ptr<CNTextSubView> CNTextSubView::subTextViewWithParent(platform::Window* parent,
                                                                    const CNSubtitleViewContext* context) {
    return subTextViewWithParent(parent, CNSubtitlesOverlayStyle, context);
}

std::unique_ptr<CNTextSubView> CNTextSubView::subTextViewWithParent(platform::Window* parent,
                                                                    const QString& style,
                                                                    const CNSubtitleViewContext* context) {
    return std::make_unique<CNTextSubView>(parent, style, context);
}

CNTextSubView::CNTextSubView(platform::Window* parent, const QString& style,
                             const CNSubtitleViewContext* context)
    : CNTextSubView(parent ? parent->frame() : QRectF(), style, context) {
    if (!parent) return;
    parent->addChildWindow(this, platform::kWindowAbove);
    contentSizeChanged(nullptr);
}

CNTextSubView::CNTextSubView(const QRectF& contentRect, const QString& style,
                             const CNSubtitleViewContext* context)
    : CNTextOverlay(contentRect, style), _context(context) {
    // The text overlay applied its own size rule while it was being built.
    recalculateFontSize();
    contentSizeChanged(nullptr);
}

CNTextSubView::~CNTextSubView() = default;

CNMovieView* CNTextSubView::movieView() const {
    return _context ? _context->movieView() : nullptr;
}

void CNTextSubView::setSubtitle(std::shared_ptr<CNSubtitle> subtitle) {
    if (subtitle == _subtitle) return;
    _subtitle = std::move(subtitle);
    QString text = _subtitle ? _subtitle->text() : QString();
    if (text.size() > kMaxMarkupCharacters) text.truncate(kMaxMarkupCharacters);
    if (text.isNull()) {
        _hasContent = false;
        hide();
        return;
    }
    const CNSubtitleMarkup::StyledText styled = CNSubtitleMarkup::styledText(text);
    _hasContent = drawsSomething(styled.text);
    if (!_hasContent) {
        // Markup alone ("{\an8}", "<i></i>") would show an empty background.
        hide();
        return;
    }
    setStyledText(styled.text, styled.formats);
    show();
}

void CNTextSubView::show() {
    if (!_hasContent) return;
    CNTextOverlay::show();
}

void CNTextSubView::recalculateFontSize() {
    CNMovieView* view = movieView();
    float ratio = 1.0f;
    if (view) {
        const float w = static_cast<float>(view->frame().width());
        const float s = static_cast<float>(view->sizeForFitScreen(CNMovieView::kSizeFull).width());
        if (s > w) ratio = w / s;
    }
    const float size = std::max(_min_font_size, ratio * _base_font_size);
    _view->setFont(CNConvertFontToSize(_view->font(), size));
    sizeToFit();
    CN_TRACE(QString::asprintf(
        "%s: Changed current subtitle size to: %.2g, (min: %.2g, max: %.2g ratio: %.2g)\n",
        qPrintable(className()), static_cast<double>(size), static_cast<double>(_min_font_size),
        static_cast<double>(_base_font_size), static_cast<double>(ratio)));
}

void CNTextSubView::contentSizeChanged(const platform::Notification*) {
    const QSizeF content = contentSize();
    const QRectF grown = adjustForBackgroundStyle(
        QRectF(0, 0, static_cast<float>(content.width()), static_cast<float>(content.height())));
    float x = static_cast<float>(grown.x());
    float y = static_cast<float>(grown.y());
    const float w = static_cast<float>(grown.width());
    const float h = static_cast<float>(grown.height());
    float bottom = 0;  // the bottom limit
    CNMovieView* view = movieView();
    const bool bar = view && view->isControllerVisible();
    const float barHeight = view ? static_cast<float>(view->getControllerHeight()) : 0.0f;
    const QRectF m = view ? view->frame() : QRectF();
    const float my = static_cast<float>(m.y());
    platform::Window* parent = parentWindow();
    if (parent) {
        const QRectF p = parent->frame();
        const float px = static_cast<float>(p.x()), py = static_cast<float>(p.y());
        const float pw = static_cast<float>(p.width());
        bottom = py;
        x = px;
        y = py;
        const uint32_t align = alignemntStyle();
        switch (align & kCNAlignHorizontalMask) {
            case kCNAlignCenter:
                x = px + (pw - w) * 0.5f;
                break;
            case kCNAlignRight:
                x = px + pw - w - padding();
                break;
            case kCNAlignLeft:
                x = px + padding();
                break;
            default:
                break;
        }
        switch (align & kCNAlignVerticalMask) {
            case 0x00:  // hanging below the picture, in the bar under a letterboxed movie
                if (view) y = py + my - h;
                break;
            case 0x10:  // standing on the picture's bottom edge
                if (view) {
                    y = py + my;
                    if (bar) y += barHeight;
                }
                break;
            case 0x20:  // at the bottom of the screen
                y = py + padding();
                break;
            default:
                break;
        }
    }
    // Never below the bottom limit.
    if (bottom > y) {
        if (parent && bar) {
            y = bottom + my + barHeight;
            if (bottom > y) y = bottom;
        } else {
            y = bottom;
        }
    }
    const QRectF frame(x, y, w, h);
    adoptNewOverlayFrame(frame);
    traceFrame(className(), frame);
    setFrame(frame, true);
}

void CNTextSubView::movieViewSizeChanged(const platform::Notification&) {
    recalculateFontSize();
    contentSizeChanged(nullptr);
}

void CNTextSubView::postFadeOut() {
    CNTextOverlay::postFadeOut();
    if (!_subtitle) setText(QString(QLatin1String("")));
}

// CNImageSubView

std::unique_ptr<CNImageSubView> CNImageSubView::subImageViewWithParent(platform::Window* parent,
                                                                       const CNSubtitleViewContext* context) {
    return subImageViewWithParent(parent, CNVobSubOverlayStyle, context);
}

std::unique_ptr<CNImageSubView> CNImageSubView::subImageViewWithParent(platform::Window* parent,
                                                                       const QString& style,
                                                                       const CNSubtitleViewContext* context) {
    return std::make_unique<CNImageSubView>(parent, style, context);
}

CNImageSubView::CNImageSubView(platform::Window* parent, const QString& style,
                               const CNSubtitleViewContext* context)
    : CNImageSubView(parent ? parent->frame() : QRectF(), style, context) {
    if (!parent) return;
    parent->addChildWindow(this, platform::kWindowAbove);
    contentSizeChanged(nullptr);
}

CNImageSubView::CNImageSubView(const QRectF& contentRect, const QString& style,
                               const CNSubtitleViewContext* context)
    : CNImageOverlay(contentRect, style), _context(context) {
    _aspect = 1.0f;
    _recalculateAspect();
    _recalculateScale();
    contentSizeChanged(nullptr);
}

CNImageSubView::~CNImageSubView() = default;

CNMovieView* CNImageSubView::movieView() const {
    return _context ? _context->movieView() : nullptr;
}

const CNVobSubSubtitles* CNImageSubView::currentVobSub() const {
    const std::shared_ptr<CNSubtitles> current = _context ? _context->current() : nullptr;
    if (!current) return nullptr;
    const CNSubtitles& stream = *current;
    if (typeid(stream) != typeid(CNVobSubSubtitles)) return nullptr;
    return static_cast<const CNVobSubSubtitles*>(current.get());
}

void CNImageSubView::setSubtitle(std::shared_ptr<CNSubtitle> subtitle) {
    if (subtitle == _subtitle) return;
    _subtitle = std::move(subtitle);
    // Decoded VobSub pictures are kept small; the view draws their premultiplied RGBA form,
    // made once here rather than by the painter at every paint.
    const QImage picture = _subtitle ? _subtitle->shownImage() : QImage();
    if (picture.isNull()) {
        hide();
        return;
    }
    setImage(picture, _subtitle->imageSize());
    show();
}

void CNImageSubView::show() {
    if (!_subtitle || !_subtitle->hasImage()) return;
    CNImageOverlay::show();
}

void CNImageSubView::_recalculateAspect() {
    CNMovieView* view = movieView();
    if (!view || !currentVobSub()) {
        _aspect = 1.0f;
        return;
    }
    const float a = view->aspectRatio();
    const float aspect = (a >= 1.5f || std::isnan(a)) ? kCNAspect16x9 : kCNAspect4x3;
    if (aspect == _aspect) return;
    _aspect = aspect;
    _recalculateScale();
}

void CNImageSubView::_recalculateScale() {
    CNMovieView* view = movieView();
    const CNVobSubSubtitles* stream = currentVobSub();
    if (!view || !stream || !stream->info()) return;
    const QSizeF frame = stream->info()->size();
    const float fw = static_cast<float>(frame.width());
    const float fh = static_cast<float>(frame.height());
    const float mw = static_cast<float>(view->frame().width());
    const float sx = fw != 0 ? mw / fw : 1.0f;
    const float sy = fh != 0 ? (mw / _aspect) / fh : 1.0f;
    setScaleX(sx, sy);
}

void CNImageSubView::movieViewSizeChanged(const platform::Notification&) {
    _recalculateScale();
    contentSizeChanged(nullptr);
}

void CNImageSubView::currentSubtitlesChanged(const platform::Notification&) {
    _recalculateAspect();
    // A stream of another index may have another frame size at the same aspect.
    _recalculateScale();
}

void CNImageSubView::contentSizeChanged(const platform::Notification*) {
    const QSizeF content = contentSize();
    QRectF frame(0, 0, static_cast<float>(content.width()), static_cast<float>(content.height()));
    CNMovieView* view = movieView();
    if (_subtitle && view) {
        QRectF m = view->frame();
        if (platform::Window* parent = parentWindow()) m.translate(parent->frame().x(), parent->frame().y());
        const float mx = static_cast<float>(m.x()), my = static_cast<float>(m.y());
        const float mw = static_cast<float>(m.width()), mh = static_cast<float>(m.height());
        const float y0 = my - 0.5f * (mw / _aspect - mh);
        const QRectF r = _subtitle->rect();
        frame = QRectF(mx + _scaleX * static_cast<float>(r.x()), y0 + _scaleY * static_cast<float>(r.y()),
                       _scaleX * static_cast<float>(r.width()), _scaleY * static_cast<float>(r.height()));
    }
    frame = adjustForBackgroundStyle(frame);
    adoptNewOverlayFrame(frame);
    traceFrame(className(), frame);
    setFrame(frame, true);
}

void CNImageSubView::postFadeOut() {
    CNImageOverlay::postFadeOut();
    if (!_subtitle) setImage(QImage());
}
