#include "overlays/text_overlay.h"
#include "settings/keys.h"
#include "settings/user_defaults.h"
#include "settings/overlay_style.h"
#include "overlays/parent_overlay.h"
#include "platform/core/notification_center.h"
#include "platform/core/run_loop.h"

#include "support/test_support.h"

#include <QFontInfo>
#include <QGuiApplication>
#include <QImage>
#include <QPainter>

#include <gtest/gtest.h>

#include <memory>
#include <ostream>

// Readable strings in failure messages.
static void PrintTo(const QString& s, std::ostream* os) {
    *os << '"' << s.toStdString() << '"';
}

using platform::RunLoop;

namespace {

class TextOverlayTest : public ::testing::Test {
  protected:
    void SetUp() override {
        CNUserDefaults::resetForTesting(&_store);
        RunLoop::setManualClock(true);
        parent = std::make_unique<CNParentOverlay>(QRectF(0, 0, 1024, 768), CNFullscreenOverlayStyle);
        // With no fade-in interval the parent does not depend on the manual clock moving to be
        // fully shown.
        parent->setFadingInInterval(0);
        parent->orderFront();
        parent->show();
    }
    void TearDown() override {
        // Tests switch this global on; clearing it here keeps tracing out of later tests even when
        // an assertion ends one early.
        gTracingEnabled = false;
        parent.reset();
        RunLoop::setManualClock(false);
        // _store is a member of the fixture, so the shared defaults must let go of it before the
        // fixture is destroyed.
        CNUserDefaults::resetForTesting(nullptr);
    }
    std::unique_ptr<CNTextOverlay> make(const QString& style = CNFeedbackOverlayStyle) {
        return CNTextOverlay::textOverlayWithParent(parent.get(), style);
    }
    // Each attribute is only a key marked true: the new value is not in the notification, and the
    // overlay reads it from the style. The overlay must have been made first.
    bool post(const QString& object, const QStringList& attributes) {
        QVariantMap info;
        for (const QString& a : attributes) info.insert(a, true);
        // The overlay's answer is what its handler returns; the centre does not pass it back.
        platform::Notification n{CNPreferencesChangedNotification, object, info};
        return overlay->preferencesChanged(n);
    }

    // Members are destroyed in reverse order, so the store outlives the parent and the overlay.
    platform::UserDefaults _store{QString()};
    std::unique_ptr<CNParentOverlay> parent;
    std::unique_ptr<CNTextOverlay> overlay;
};

// Alpha of `image` at `p` (device pixels).
int alphaAt(const QImage& image, int x, int y) {
    return qAlpha(image.pixel(x, y));
}

}  // namespace

TEST_F(TextOverlayTest, TheTextViewIsAnEighthOfTheFontSizeTallerThanItsText) {
    overlay = make();
    for (float size : {20.0f, 36.0f}) {
        overlay->setTextFontSize(size);
        overlay->setText(QStringLiteral("Jump Forward %1 s").arg(size));
        const QSizeF used = overlay->textView()->usedSize();
        const QSizeF view = overlay->textView()->bounds().size();
        // Size 20 leaves 2.5 points of extra height and size 36 leaves 4.5; the width gets no such
        // allowance.
        EXPECT_FLOAT_EQ(static_cast<float>(view.height() - used.height()), size * 0.125f) << size;
        EXPECT_DOUBLE_EQ(view.width(), used.width());
        EXPECT_EQ(overlay->contentSize(), view);
    }
    EXPECT_NEAR(CNFontPointSize(overlay->textView()->font()), 36.0f, 1e-4);
}

TEST_F(TextOverlayTest, TheOverlayFitsItsTextAndCentresIt) {
    overlay = make();
    overlay->setText(QStringLiteral("Quit"));
    const QRectF frame = overlay->frame();
    const QRectF text = overlay->textView()->frame();
    // Background rounded with radius 12: 6 points around the text; top centre of the parent.
    EXPECT_DOUBLE_EQ(frame.width(), text.width() + 12);
    EXPECT_DOUBLE_EQ(frame.height(), text.height() + 12);
    // The text view's frame is relative to the overlay, so 6 on each side makes up the 12 added to
    // width and height.
    EXPECT_DOUBLE_EQ(text.x(), 6);
    EXPECT_DOUBLE_EQ(text.y(), 6);
    EXPECT_NEAR(frame.center().x(), 512, 0.5);
    // The y axis points up here, so y + height is the top edge: 768 - 16 = 752.
    EXPECT_NEAR(frame.y() + frame.height(), 768 - 16, 0.01);  // padding 16 from the top
}

TEST_F(TextOverlayTest, LongTextWrapsAtTheContainerWidthAndTheOverlayGrowsInHeight) {
    overlay = make();
    overlay->setText(QStringLiteral("Short"));
    const QSizeF one = overlay->contentSize();
    QString longText;
    // 600 characters in all, far more than one line of 1024 points holds at this font size.
    for (int i = 0; i < 40; ++i) longText += QStringLiteral("wrapping words ");
    overlay->setText(longText);
    const QSizeF many = overlay->contentSize();
    EXPECT_LE(many.width(), 1024.0);
    // A lower bound as well: lines must fill most of the container before they break.
    EXPECT_GT(many.width(), 700.0);
    // Takes at least three lines. The extra eighth is added once and not per line, so two lines
    // come to less than twice the height of one.
    EXPECT_GT(many.height(), 2.5 * one.height());
    // Explicit line breaks are lines too.
    overlay->setText(QStringLiteral("Short\nShort"));
    // Taking 36 / 8 = 4.5 off the single line's height leaves the bare text height, and only that
    // part doubles.
    EXPECT_NEAR(overlay->textView()->usedSize().height(), 2 * (one.height() - 36 * 0.125), 0.01);
}

TEST_F(TextOverlayTest, AnUnchangedOrNoTextDoesNothing) {
    overlay = make();
    gTracingEnabled = true;
    // Tracing is already on, so an empty capture shows that no new layout ran, and not merely that
    // logging was off.
    testing_support::LogCapture log;
    const QRectF frame = overlay->frame();
    // A null and an empty QString compare equal, and both equal the text of a new overlay.
    overlay->setText(QString());
    overlay->setText(QStringLiteral(""));
    EXPECT_TRUE(log.lines().isEmpty()) << log.lines().join(u'\n').toStdString();
    EXPECT_EQ(overlay->frame(), frame);
    overlay->setText(QStringLiteral("Sleep"));
    EXPECT_TRUE(log.contains(QStringLiteral("CNTextOverlay: Set Text: Sleep")));
    EXPECT_TRUE(log.contains(QStringLiteral("Overlay Frame After Recalc")));
    EXPECT_NE(overlay->frame(), frame);
}

TEST_F(TextOverlayTest, FontsByFamilyFallBackToTheDefaultFont) {
    const QFont dejavu = CNFontWithFamilyName(QStringLiteral("DejaVu Sans"), 24);
    // QFontInfo reports the font really matched, so this needs DejaVu Sans installed.
    EXPECT_EQ(QFontInfo(dejavu).family(), QStringLiteral("DejaVu Sans"));
    EXPECT_FALSE(QFontInfo(dejavu).italic());
    EXPECT_NEAR(CNFontPointSize(dejavu), 24.0f, 1e-4);
    const QFont missing = CNFontWithFamilyName(QStringLiteral("No Such Family 7f3a"), 18);
    // QFont::family() is the name asked for, not the one matched. It shows that the function
    // itself put in the default family, rather than leaving Qt to substitute for the missing name.
    EXPECT_EQ(missing.family(), QGuiApplication::font().family());
    EXPECT_NEAR(CNFontPointSize(missing), 18.0f, 1e-4);
    // The overlay takes its style's family.
    overlay = make();
    EXPECT_EQ(QFontInfo(overlay->textView()->font()).family(), QStringLiteral("DejaVu Sans"));
    overlay->setTextFontName(QStringLiteral("No Such Family 7f3a"));
    EXPECT_EQ(overlay->textView()->font().family(), QGuiApplication::font().family());
    // Changing the family must keep the size that came from the style.
    EXPECT_NEAR(CNFontPointSize(overlay->textView()->font()), 36.0f, 1e-4);
}

TEST_F(TextOverlayTest, ShadowOffsetGivesHeightAndAzimuth) {
    CNShadow shadow;
    shadow.setShadowOffset(QSizeF(3, -4));
    EXPECT_FLOAT_EQ(shadow.height(), 5.0f);
    // The expected angles are those of the negated offset, counted from 0 to 360. (3, -4) becomes
    // (-3, 4), at 180 - 53.13 = 126.87 degrees; (0, 2) further down becomes (0, -2), where -90
    // wraps to 270.
    EXPECT_NEAR(shadow.azimuth(), 126.8699f, 1e-3);
    EXPECT_TRUE(shadow.isChanged());
    // Cleared so that the next check can only be satisfied by the blur setter.
    shadow.clearChanged();
    shadow.setShadowBlurRadius(2);
    EXPECT_TRUE(shadow.isChanged());
    shadow.setShadowOffset(QSizeF(0, 2));
    EXPECT_FLOAT_EQ(shadow.height(), 2.0f);
    EXPECT_FLOAT_EQ(shadow.azimuth(), 270.0f);
}

TEST_F(TextOverlayTest, TheShadowIsTheContentsSilhouetteOffsetBlurredAndColoured) {
    // A 10 x 10 opaque square at (15, 15) of a 40 x 40 picture.
    QImage content(40, 40, QImage::Format_ARGB32_Premultiplied);
    content.fill(Qt::transparent);
    {
        // The inner scope ends this painter before the picture is used as the shadow's source.
        QPainter p(&content);
        p.fillRect(QRect(15, 15, 10, 10), Qt::white);
    }
    auto draw = [&](float blur) {
        CNShadow shadow;
        shadow.setShadowOffset(QSizeF(3, -4));  // 3 right, 4 down
        shadow.setShadowBlurRadius(blur);
        shadow.setShadowColor(QColor::fromRgbF(1, 0, 0, 0.5f));
        QImage canvas(40, 40, QImage::Format_ARGB32_Premultiplied);
        canvas.fill(Qt::transparent);
        QPainter p(&canvas);
        shadow.set(p, content, QPointF(0, 0));
        return canvas;
    };
    const QImage sharp = draw(0);
    // The square moves to x 18 to 27 and y 19 to 28, so (22, 24) is near its middle. Half opacity
    // is 0.5 * 255, about 128.
    EXPECT_NEAR(alphaAt(sharp, 22, 24), 128, 1);  // inside the moved square: the colour's alpha
    // pixel() returns premultiplied values in this format, so pure red at alpha 128 reads as red
    // 128. Green stays 0 although the content is white: only the content's alpha shapes the
    // shadow.
    EXPECT_EQ(qRed(sharp.pixel(22, 24)), alphaAt(sharp, 22, 24));
    EXPECT_EQ(qGreen(sharp.pixel(22, 24)), 0);
    EXPECT_EQ(alphaAt(sharp, 18, 19), alphaAt(sharp, 22, 24));  // the moved square's corner
    // One pixel left of the moved square, and next one pixel above it: without blur nothing spills
    // over.
    EXPECT_EQ(alphaAt(sharp, 17, 24), 0);
    EXPECT_EQ(alphaAt(sharp, 22, 18), 0);
    const QImage soft = draw(4);
    EXPECT_NEAR(alphaAt(soft, 22, 24), 128, 12);  // the middle stays nearly full
    EXPECT_GT(alphaAt(soft, 15, 24), 0);          // blurred beyond the edge
    // About half of 128 is expected at the edge, near 64, and the wide bounds leave room for the
    // blur's exact shape.
    EXPECT_GT(alphaAt(soft, 18, 24), 30);         // the edge is half way
    EXPECT_LT(alphaAt(soft, 18, 24), 100);
    // No colour, no shadow.
    CNShadow none;
    QImage canvas(40, 40, QImage::Format_ARGB32_Premultiplied);
    canvas.fill(Qt::transparent);
    QPainter p(&canvas);
    // The point checked, (20, 20), lies inside the content square, so this also shows that set()
    // does not paint the content itself.
    none.set(p, content, QPointF(0, 0));
    p.end();
    EXPECT_EQ(alphaAt(canvas, 20, 20), 0);
}

TEST_F(TextOverlayTest, TheTextViewDrawsItsTextOverItsShadow) {
    overlay = make();
    overlay->setText(QString(QChar(0x2588)));  // a full block
    overlay->setShadowColor(QColor(255, 0, 0));
    overlay->setShadowBlurRadius(0);
    overlay->setShadowOffset(QSizeF(4, -4));
    CNTextView* view = overlay->textView();
    // Converting to plain ARGB32 undoes premultiplication, so the colour limits below apply to
    // true colours.
    const QImage shot = view->grab().toImage().convertToFormat(QImage::Format_ARGB32);
    int white = 0, red = 0;
    for (int y = 0; y < shot.height(); ++y) {
        for (int x = 0; x < shot.width(); ++x) {
            const QRgb c = shot.pixel(x, y);
            // Leaves out background and softened edges, so only solid text or solid shadow is
            // counted.
            if (qAlpha(c) < 250) continue;
            if (qRed(c) > 250 && qGreen(c) > 250 && qBlue(c) > 250) ++white;
            if (qRed(c) > 250 && qGreen(c) < 5) ++red;
        }
    }
    EXPECT_GT(white, 100);
    EXPECT_GT(red, 20);  // a band of shadow to the right of and below the block
    // The shadow reaches beyond the view's bounds: the widget leaves room for it.
    EXPECT_GT(view->width(), static_cast<int>(view->bounds().width()));
    overlay->setShadowOn(false);
    EXPECT_EQ(view->shadow(), nullptr);
    overlay->setShadowOffset(QSizeF(9, 9));  // dropped while the shadow is off
    overlay->setShadowOn(true);              // read afresh from the style
    ASSERT_NE(view->shadow(), nullptr);
    // The style's own offset: neither the 4 set at first nor the 9 set while off survives.
    EXPECT_EQ(view->shadow()->shadowOffset(), QSizeF(2, -2));
    EXPECT_EQ(view->shadow()->shadowColor(), QColor::fromRgbF(0, 0, 0, 0.8f));
}

TEST_F(TextOverlayTest, MinimumSizeRules) {
    _store.setInteger(30, CNOverlayTextFontSizeMin);
    overlay = make(CNOSDOverlayStyle);  // style size 24
    EXPECT_FLOAT_EQ(overlay->baseFontSize(), 24.0f);
    // The stored 30 has no effect on a new overlay of this style: both sizes start from the
    // style's 24.
    EXPECT_FLOAT_EQ(overlay->minFontSize(), 24.0f);
    // Raising the minimum above the base size lifts the base with it.
    overlay->setTextFontSizeMin(30);
    EXPECT_FLOAT_EQ(overlay->baseFontSize(), 30.0f);
    EXPECT_FLOAT_EQ(overlay->minFontSize(), 30.0f);
    EXPECT_NEAR(CNFontPointSize(overlay->textView()->font()), 30.0f, 1e-4);
    overlay->setTextFontSize(10);  // below the minimum: the minimum follows
    EXPECT_FLOAT_EQ(overlay->minFontSize(), 10.0f);
    EXPECT_NEAR(CNFontPointSize(overlay->textView()->font()), 10.0f, 1e-4);
    overlay->setTextFontSizeMin(6);
    // Lowering the minimum does not bring back an earlier size: the base stays at 10.
    EXPECT_FLOAT_EQ(overlay->baseFontSize(), 10.0f);
}

TEST_F(TextOverlayTest, PreferencesChangedAnswersThroughTheThreeHandlers) {
    overlay = make();
    auto style = CNOverlayStyleDefaults::overlayStyleDefaultsWithKey(CNFeedbackOverlayStyle);
    ASSERT_TRUE(style);
    // All five values change in the style at once, but each reaches the overlay only when a
    // notification names its key. That is why the background is still on further down until its
    // own key is posted.
    style->setTextColor(QColor(255, 255, 0));
    style->setBackgroundOn(false);
    style->setMaxAlpha(0.5f);
    style->setTextFontSize(20);
    style->setShadowBlurRadius(7);

    // Handled here.
    EXPECT_TRUE(post(CNFeedbackOverlayStyle, {CNStyleTextColor}));
    EXPECT_EQ(overlay->textView()->textColor(), QColor(255, 255, 0));
    // The text colour also colours the overlay's frame.
    EXPECT_EQ(overlay->frameColor(), QColor(255, 255, 0));
    // Two keys in one notification: both must be applied, not just the first one found.
    EXPECT_TRUE(post(CNFeedbackOverlayStyle, {CNStyleTextFontSize, CNStyleShadowRadius}));
    EXPECT_FLOAT_EQ(overlay->baseFontSize(), 20.0f);
    EXPECT_FLOAT_EQ(overlay->textView()->shadow()->shadowBlurRadius(), 7.0f);
    // Passed to the child overlay, which handles it.
    EXPECT_TRUE(overlay->backgroundOn());
    EXPECT_TRUE(post(CNFeedbackOverlayStyle, {CNStyleBackgroundOn}));
    EXPECT_FALSE(overlay->backgroundOn());
    // On to the styled overlay.
    EXPECT_TRUE(post(CNFeedbackOverlayStyle, {CNStyleMaxAlpha}));
    EXPECT_FLOAT_EQ(overlay->maxAlpha(), 0.5f);
    // Another overlay's style, or a key nobody knows.
    EXPECT_FALSE(post(CNOSDOverlayStyle, {CNStyleTextColor}));
    EXPECT_FALSE(post(CNFeedbackOverlayStyle, {QStringLiteral("Sparkle")}));
    // The minimum text size setting: applied, and answered NO.
    _store.setInteger(30, CNOverlayTextFontSizeMin);
    // This notification carries the setting's key as its object and no attributes; the value comes
    // from the defaults. It lifts the base size from the 20 applied earlier to 30.
    EXPECT_FALSE(post(CNOverlayTextFontSizeMin, {}));
    EXPECT_FLOAT_EQ(overlay->minFontSize(), 30.0f);
    EXPECT_FLOAT_EQ(overlay->baseFontSize(), 30.0f);
    // Through the notification centre, as the style editor posts it.
    style->setTextColor(QColor(0, 255, 255));
    // Delivery is synchronous: the colour is checked next without running an event loop.
    platform::NotificationCenter::defaultCenter().postNotificationName(
        CNPreferencesChangedNotification, CNFeedbackOverlayStyle, {{CNStyleTextColor, true}});
    EXPECT_EQ(overlay->textView()->textColor(), QColor(0, 255, 255));
}
