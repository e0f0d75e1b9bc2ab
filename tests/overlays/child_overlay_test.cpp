#include "overlays/child_overlay.h"
#include "settings/keys.h"
#include "settings/user_defaults.h"
#include "settings/overlay_style.h"
#include "overlays/parent_overlay.h"
#include "platform/core/run_loop.h"

#include "support/test_support.h"

#include <QImage>
#include <QPainterPath>

#include <gtest/gtest.h>

#include <memory>

using platform::RunLoop;

namespace {

// A child whose content needs 200 x 50 points.
class FixedContentOverlay : public CNChildOverlay {
  public:
    FixedContentOverlay(platform::Window* parent, const QString& style) : CNChildOverlay(parent, style) {}
    QSizeF contentSize() override { return QSizeF(200, 50); }
    // Records the frame instead of passing it to the base class. The tests use the count to tell
    // whether a setter caused a layout, and the stored rectangle to compare with the window's own
    // frame.
    void adoptNewOverlayFrame(const QRectF& frame) override {
        ++layouts;
        adopted = frame;
    }
    // Notes each change of parent, then lets the base class do the real work. A call made from the
    // base constructor would not arrive here, because virtual calls do not reach a derived class
    // that is still under construction; the list therefore starts empty for a new child.
    void setParentWindow(platform::Window* parent) override {
        parents.append(parent);
        CNChildOverlay::setParentWindow(parent);
    }
    int layouts = 0;
    QRectF adopted;
    QList<platform::Window*> parents;
};

class ChildOverlayTest : public ::testing::Test {
  protected:
    // The order matters: the defaults and the clock must be in place before the parent overlay is
    // constructed. Zero fade intervals let the tests check visibility straight after show() and
    // hide(), without moving the manual clock.
    void SetUp() override {
        CNUserDefaults::resetForTesting(&_store);
        RunLoop::setManualClock(true);
        parent = std::make_unique<CNParentOverlay>(QRectF(0, 0, 1024, 768), CNFullscreenOverlayStyle);
        parent->setFadingInInterval(0);
        parent->setFadingOutInterval(0);
        parent->orderFront();
        parent->show();
    }
    // Children are locals of the test bodies and are already destroyed here. The parent goes next,
    // while the test's store and clock are still installed, and the global pointer to _store is
    // cleared before the fixture destroys that member.
    void TearDown() override {
        parent.reset();
        RunLoop::setManualClock(false);
        CNUserDefaults::resetForTesting(nullptr);
    }
    // The first edge case's style: background on, rounded with radius 10, frame of width 2,
    // padding 20.
    std::unique_ptr<FixedContentOverlay> makeChild(uint32_t alignment, bool background = true) {
        auto child = std::make_unique<FixedContentOverlay>(parent.get(), CNFeedbackOverlayStyle);
        child->setBackgroundOn(background);
        child->setBackgroundRounded(true);
        child->setRadius(10);
        child->setFrameOn(true);
        child->setFrameWidth(2);
        child->setPadding(20);
        child->setAlignmentStyle(alignment);
        // Asks for a layout explicitly, since setters given a value the child already has do not
        // cause one.
        child->contentSizeChanged(nullptr);
        return child;
    }

    platform::UserDefaults _store{QString()};
    std::unique_ptr<CNParentOverlay> parent;
};

}  // namespace

TEST_F(ChildOverlayTest, FramesFollowAlignmentPaddingAndBackground) {
    // The lowest hex digit places the child horizontally (1 left, 2 right), the middle one
    // vertically (1 top, 2 bottom), and 0x100 makes the position relative to the parent. With a
    // background, the content grows on each side by half the radius plus the frame width: 10 / 2 +
    // 2 = 7, so 200 x 50 becomes 214 x 64. For 0x112, x is 1024 - 214 - 20 = 790 and y is 768 - 64
    // - 20 = 684.
    struct Case {
        uint32_t alignment;
        bool background;
        QRectF frame;
    } cases[] = {
        {0x112, true, QRectF(790, 684, 214, 64)},   // right, top, relative
        {0x100, true, QRectF(405, 352, 214, 64)},   // centred
        {0x100, false, QRectF(412, 359, 200, 50)},  // no background: no growth
        {0x000, true, QRectF(-7, -7, 214, 64)},     // not relative: at the origin less the growth
        {0x121, true, QRectF(20, 20, 214, 64)},     // left, bottom
        {0x133, true, QRectF(0, 0, 214, 64)},       // other values: at the parent's edges, no padding
    };
    for (const Case& c : cases) {
        auto child = makeChild(c.alignment, c.background);
        EXPECT_EQ(child->frame(), c.frame) << std::hex << c.alignment;
        EXPECT_EQ(child->adopted, c.frame) << "laid out before the window takes the frame";
    }
}

TEST_F(ChildOverlayTest, StylesAndSettingsGiveTheStartingLook) {
    auto style = CNOverlayStyleDefaults::overlayStyleDefaultsWithKey(CNFeedbackOverlayStyle);
    // Must be set before the child is constructed, which is when the padding is read. 12.5 has an
    // exact float value, so the comparison below can be exact.
    CNUserDefaults::standardUserDefaults()->setFloat(12.5f, CNOverlayDefaultPadding);
    FixedContentOverlay child(parent.get(), CNFeedbackOverlayStyle);
    EXPECT_EQ(child.backgroundOn(), style->backgroundOn());
    EXPECT_EQ(child.backgroundRounded(), style->backgroundRounded());
    EXPECT_EQ(child.radius(), style->backgroundRadius());
    EXPECT_EQ(child.backgroundColor(), style->backgroundColor());
    EXPECT_EQ(child.alignemntStyle(), static_cast<uint32_t>(style->alignment()));
    EXPECT_EQ(child.padding(), 12.5f);
    EXPECT_EQ(child.parentWindow(), parent.get());
    EXPECT_TRUE(parent->childWindows().contains(&child));
    EXPECT_EQ(child.alphaValue(), style->minAlpha());
}

TEST_F(ChildOverlayTest, UnchangedSettersDoNotLayOutAgain) {
    auto child = makeChild(0x112);
    const int before = child->layouts;
    child->setPadding(20);
    child->setAlignmentStyle(0x112);
    EXPECT_EQ(child->layouts, before);
    // A real change lays out exactly once, and 10 more points of padding move the child 10 left
    // and 10 down, from (790, 684) to (780, 674).
    child->setPadding(30);
    EXPECT_EQ(child->layouts, before + 1);
    EXPECT_EQ(child->frame(), QRectF(780, 674, 214, 64));
}

TEST_F(ChildOverlayTest, ChildrenFollowTheirParentsSize) {
    auto child = makeChild(0x112);
    parent->setFrame(QRectF(0, 0, 800, 600), false);
    // The size stays and the distance to the right and top edges is kept: 800 - 214 - 20 = 566 and
    // 600 - 64 - 20 = 516.
    EXPECT_EQ(child->frame(), QRectF(566, 516, 214, 64));
    // Removed, it stops following.
    parent->removeChildWindow(child.get());
    parent->setFrame(QRectF(0, 0, 1024, 768), false);
    EXPECT_EQ(child->frame(), QRectF(566, 516, 214, 64));
    parent->addChildWindow(child.get(), platform::kWindowAbove);
    // Removing the child passes it a null parent, and adding it again passes the parent back.
    EXPECT_EQ(child->parents, (QList<platform::Window*>{nullptr, parent.get()}));
    parent->setFrame(QRectF(0, 0, 1000, 700), false);
    EXPECT_EQ(child->frame(), QRectF(766, 616, 214, 64));  // following again
}

TEST_F(ChildOverlayTest, HidingTheParentBringsBackOnlyTheChildrenThatWereUp) {
    auto up = makeChild(0x112);
    auto down = makeChild(0x100);
    up->setFadingInInterval(0);
    up->setFadingOutInterval(0);
    up->show();
    down->autopop();  // pending auto-pop, then hidden with the parent: it stays hidden
    down->setFadingOutInterval(0);
    ASSERT_TRUE(up->isVisible());
    // Hidden on its own before the parent hides, so the parent must not count it among the
    // children to bring back. The second autopop() and hide() check that a pending pop does not
    // change this.
    down->hide();
    ASSERT_FALSE(down->isVisible());
    down->autopop();
    down->hide();
    parent->hide();
    EXPECT_FALSE(up->isVisible());
    EXPECT_FALSE(down->isAutopopping());
    EXPECT_EQ(parent->hiddenChildren(), (QList<platform::Window*>{up.get()}));
    parent->show();
    EXPECT_TRUE(up->isVisible());
    EXPECT_FALSE(down->isVisible());
    EXPECT_TRUE(parent->hiddenChildren().isEmpty());
}

TEST_F(ChildOverlayTest, AChildDeletedWhileThePartentIsHiddenIsForgotten) {
    auto up = makeChild(0x112);
    up->setFadingInInterval(0);
    up->show();
    parent->hide();
    // The parent holds plain pointers to its children, so a destroyed child has to leave both the
    // hidden list and the child list; otherwise the show() below would use a dead pointer.
    up.reset();
    EXPECT_TRUE(parent->hiddenChildren().isEmpty());
    parent->show();  // nothing to show, nothing dangling
    EXPECT_TRUE(parent->childWindows().isEmpty());
}

TEST_F(ChildOverlayTest, TheGenericContentSizeComplains) {
    auto child = CNChildOverlay::overlayWithParent(parent.get());
    EXPECT_EQ(child->style(), CNDefaultOverlayStyle);
    testing_support::LogCapture log;
    // Adding 1 guarantees a changed value, so the setter lays out and asks for the content size,
    // which the plain class answers with the logged error. The capture starts after construction,
    // so the message comes from this call.
    child->setPadding(child->padding() + 1);
    EXPECT_TRUE(log.contains(
        QStringLiteral("ERROR: Overlay CNChildOverlay: uses generic contentSize: implementation.")));
}

TEST_F(ChildOverlayTest, StyleChangesRelayOrPassOn) {
    auto child = makeChild(0x112);
    auto style = CNOverlayStyleDefaults::overlayStyleDefaultsWithKey(CNFeedbackOverlayStyle);
    style->setAlignment(0x100);
    style->setBackgroundRadius(4);
    style->setBackgroundColor(QColor::fromRgbF(1, 0, 0, 0.5f));
    // Builds a preferences notification whose userInfo keys name the changed style properties, and
    // returns the child's answer. The new values are not in the notification: the child takes them
    // from the style.
    auto post = [&](const QStringList& keys, const QString& object = CNFeedbackOverlayStyle) {
        platform::Notification n{CNPreferencesChangedNotification, object, {}};
        for (const QString& key : keys) n.userInfo.insert(key, true);
        return child->preferencesChanged(n);
    };
    EXPECT_TRUE(post({CNStyleAlignment, CNStyleBackgroundRadius}));
    EXPECT_EQ(child->alignemntStyle(), 0x100u);
    EXPECT_EQ(child->radius(), 4.0f);
    // Centred again with the smaller growth: (1024 - 208) / 2 = 408 and (768 - 58) / 2 = 355.
    EXPECT_EQ(child->frame(), QRectF(408, 355, 208, 58));  // growth 4 / 2 + 2
    EXPECT_TRUE(post({CNStyleBackgroundColor}));           // handled by the base class
    EXPECT_EQ(child->backgroundColor(), QColor::fromRgbF(1, 0, 0, 0.5f));
    EXPECT_EQ(child->overlayContentView()->backgroundColor(), QColor::fromRgbF(1, 0, 0, 0.5f));
    // One key neither level knows makes the whole answer NO, the known ones still apply.
    style->setFrameOn(false);
    EXPECT_FALSE(post({CNStyleFrameOn, CNStyleShadowOn}));
    EXPECT_FALSE(child->frameOn());
    EXPECT_FALSE(post({CNStyleTextColor}));
    // The key is one the child handled above, but the notification names another style, so it is
    // refused.
    EXPECT_FALSE(post({CNStyleAlignment}, CNOSDOverlayStyle));
}

TEST_F(ChildOverlayTest, TheBackgroundIsDrawnInsideTheFrame) {
    auto child = makeChild(0x100);
    child->setBackgroundRounded(false);
    child->setFrameWidth(4);  // the window grows by 4 on every side
    child->setBackgroundColor(QColor(0, 0, 255));
    child->setFrameColor(QColor(255, 0, 0));
    EXPECT_EQ(child->frame().size(), QSizeF(208, 58));
    CNOverlayContentView* view = child->overlayContentView();
    ASSERT_EQ(view->size(), QSize(208, 58));
    // The rectangle is inset by half the frame width, because a stroke is centred on its path: 4
    // points around x = 2 cover 0 to 4, which stays within the view.
    EXPECT_EQ(view->backgroundRect(), QRectF(2, 2, 204, 54));
    QImage image(view->size(), QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    // Passing DrawChildren alone leaves out the widget's window background, so pixels the view
    // does not paint stay transparent.
    view->render(&image, QPoint(), QRegion(), QWidget::DrawChildren);
    EXPECT_EQ(QColor(image.pixel(3, 29)), QColor(255, 0, 0));   // the stroke lies inside the bounds
    EXPECT_EQ(QColor(image.pixel(20, 29)), QColor(0, 0, 255));  // the fill
    child->setBackgroundOn(false);
    // Cleared again because render() paints over what the image already holds.
    image.fill(Qt::transparent);
    view->render(&image, QPoint(), QRegion(), QWidget::DrawChildren);
    EXPECT_EQ(qAlpha(image.pixel(20, 29)), 0);  // nothing of its own
}

TEST(RoundedRectangle, StartsAtTheMiddleOfTheTopAndRoundsEveryCorner) {
    QPainterPath path;
    appendBezierPathWithRoundedRectangle(path, QRectF(0, 0, 100, 50), 10);
    // With y growing upwards, the middle of the top edge is (50, 50).
    EXPECT_EQ(QPointF(path.elementAt(0)), QPointF(50, 50));
    EXPECT_EQ(path.boundingRect(), QRectF(0, 0, 100, 50));
    EXPECT_TRUE(path.contains(QPointF(50, 25)));
    // The arc at the origin has its centre at (10, 10): (1, 1) is about 12.7 away, beyond the
    // radius of 10, while (4, 4), checked below, is about 8.5 away and inside.
    for (const QPointF& corner : {QPointF(1, 1), QPointF(99, 1), QPointF(1, 49), QPointF(99, 49)})
        EXPECT_FALSE(path.contains(corner)) << corner.x() << "," << corner.y();
    // Just inside the arc of a corner, and on the straight edges.
    EXPECT_TRUE(path.contains(QPointF(4, 4)));
    EXPECT_TRUE(path.contains(QPointF(50, 0.5)));
    EXPECT_TRUE(path.contains(QPointF(0.5, 25)));

    QPainterPath square;
    appendBezierPathWithRoundedRectangle(square, QRectF(10, 10, 20, 20), 0);
    EXPECT_TRUE(square.contains(QPointF(10.5, 10.5)));  // no radius: sharp corners
}
