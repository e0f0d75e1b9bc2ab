#pragma once
// The two views the subtitles controller shows the current entry in, both children of the
// full-screen window. Each fades in when it is given an entry with content and fades out when
// it is given none; the content stays while it fades out and is cleared once the fade-out ends
// with no entry set.
//
// CNTextSubView, a text overlay (style "CNSubtitlesOverlayStyle"), draws text entries with their
// markup turned into styles (CNSubtitleMarkup). It places itself against the movie picture by
// its alignment's vertical bits (below the picture, on its bottom edge, or at the bottom of the
// screen), never below the screen's bottom edge, and scales its font with the width the movie
// is shown at: the style's size when the movie fills the screen, never below the minimum size.
//
// CNImageSubView, an image overlay (style "CNVobSubOverlayStyle"), puts each VobSub subpicture
// where its stream says: the subpicture frame of the index is stretched to the movie's width
// and to the height the movie has at the frame's display aspect (4:3 or 16:9, chosen by the
// movie's aspect).
//
// Both read the movie view and the current stream from their context (none: no movie view
// and no stream). Main thread only.

#include "overlays/image_overlay.h"
#include "overlays/text_overlay.h"

#include <memory>

class CNMovieView;

class CNSubtitle;
class CNSubtitleViewContext;
class CNVobSubSubtitles;

// The display aspects of a subpicture frame.
inline constexpr float kCNAspect4x3 = 4.0f / 3.0f;    // 1.3333334
inline constexpr float kCNAspect16x9 = 16.0f / 9.0f;  // 1.7777778

class CNTextSubView : public CNTextOverlay {
    Q_OBJECT
  public:
    // `context` (not owned) outlives the view.
    static std::unique_ptr<CNTextSubView> subTextViewWithParent(platform::Window* parent,
                                                                const CNSubtitleViewContext* context);
    static std::unique_ptr<CNTextSubView> subTextViewWithParent(platform::Window* parent,
                                                                const QString& style,
                                                                const CNSubtitleViewContext* context);

    // Attached to `parent` (none: unattached) and laid out.
    CNTextSubView(platform::Window* parent, const QString& style, const CNSubtitleViewContext* context);
    // Unattached over `contentRect`: a text overlay with this class's size rule applied.
    CNTextSubView(const QRectF& contentRect, const QString& style, const CNSubtitleViewContext* context);
    ~CNTextSubView() override;

    std::shared_ptr<CNSubtitle> subtitle() const { return _subtitle; }
    // Shows the entry's text, or fades out for none or an entry without text. The same entry
    // again does nothing.
    void setSubtitle(std::shared_ptr<CNSubtitle> subtitle);

    // Shows only while the entry draws something: a view without content stays hidden.
    void show() override;
    // The style's size scaled by the movie's shown width over its fit-to-screen width, never
    // below the minimum size.
    void recalculateFontSize() override;
    // Places the view against the movie picture (see the header comment).
    void contentSizeChanged(const platform::Notification* notification) override;
    void movieViewSizeChanged(const platform::Notification& notification) override;
    void postFadeOut() override;

  private:
    CNMovieView* movieView() const;

    const CNSubtitleViewContext* _context = nullptr;
    std::shared_ptr<CNSubtitle> _subtitle;
    // The entry's text draws at least one visible character.
    bool _hasContent = false;
};

class CNImageSubView : public CNImageOverlay {
    Q_OBJECT
  public:
    // `context` (not owned) outlives the view.
    static std::unique_ptr<CNImageSubView> subImageViewWithParent(platform::Window* parent,
                                                                  const CNSubtitleViewContext* context);
    static std::unique_ptr<CNImageSubView> subImageViewWithParent(platform::Window* parent,
                                                                  const QString& style,
                                                                  const CNSubtitleViewContext* context);

    // Attached to `parent` (none: unattached) and laid out.
    CNImageSubView(platform::Window* parent, const QString& style, const CNSubtitleViewContext* context);
    // Unattached over `contentRect`: no entry, aspect and scale from the movie view and the
    // current stream.
    CNImageSubView(const QRectF& contentRect, const QString& style, const CNSubtitleViewContext* context);
    ~CNImageSubView() override;

    std::shared_ptr<CNSubtitle> subtitle() const { return _subtitle; }
    // Shows the entry's picture at its place, or fades out for none or an entry without
    // picture. The same entry again does nothing.
    void setSubtitle(std::shared_ptr<CNSubtitle> subtitle);
    float aspect() const { return _aspect; }

    // Shows only while an entry with a picture is set.
    void show() override;
    void contentSizeChanged(const platform::Notification* notification) override;
    void movieViewSizeChanged(const platform::Notification& notification) override;
    // The controller made this view the active one (a new stream may be current).
    void currentSubtitlesChanged(const platform::Notification& notification) override;
    void postFadeOut() override;

    void _recalculateScale();
    void _recalculateAspect();

  private:
    CNMovieView* movieView() const;
    // The current stream when it is exactly a VobSub stream (a subclass does not count).
    const CNVobSubSubtitles* currentVobSub() const;

    const CNSubtitleViewContext* _context = nullptr;
    std::shared_ptr<CNSubtitle> _subtitle;
    float _aspect = 1.0f;
};
