#include "platform/window/window_layer.h"

#include "platform/core/notification_center.h"

#include "support/test_support.h"

#include <QGraphicsEffect>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QMimeData>
#include <QScreen>
#include <QTest>
#include <QWidget>
#include <QWindow>

#include <gtest/gtest.h>

using namespace platform;

namespace {

// A window that records what reaches it.
class RecordingWindow : public Window {
  public:
    using Window::Window;
    // Notes the call and still passes it on, since the base class does the real attaching. Adding
    // a child arrives here with the parent, removing it with null.
    void setParentWindow(Window* parent) override {
        parents.append(parent);
        Window::setParentWindow(parent);
    }
    // Entries and exits share one list of strings such as "enter 1", so a test can check their
    // order across several rectangles as well as their number.
    void mouseEntered(const TrackingEvent& e) override {
        events.append(QStringLiteral("enter %1").arg(e.tag));
    }
    void mouseExited(const TrackingEvent& e) override { events.append(QStringLiteral("exit %1").arg(e.tag)); }
    void mouseMoved(QMouseEvent*) override { ++moves; }
    QList<Window*> parents;
    QStringList events;
    int moves = 0;
};

// Asked for at run time, because the expected Qt positions depend on the height of the screen the
// tests run on and on where its corner lies.
QRect mainScreenGeometry() {
    return QGuiApplication::primaryScreen()->geometry();
}

}  // namespace

TEST(WindowLayer, FramesAreConvertedAtTheBoundary) {
    const QRect screen = mainScreenGeometry();
    // The frame's y of 200 is its bottom edge. On a screen 900 high with its corner at (0, 0), the
    // top edge at 300 becomes a Qt y of 900 - 300 = 600.
    Window window(QRectF(100, 200, 300, 100));
    // Origin at the bottom left, y upwards: the top edge is at y = 300.
    EXPECT_EQ(window.widget()->geometry(),
              QRect(screen.x() + 100, screen.y() + screen.height() - 300, 300, 100));
    // There and back must give the same fractions, so neither conversion may round to whole
    // pixels.
    EXPECT_EQ(frameFromQtRect(qtRectFromFrame(QRectF(1.5, 2.5, 30, 40))), QRectF(1.5, 2.5, 30, 40));
    EXPECT_EQ(Screen::mainScreen().frame, QRectF(QPointF(0, 0), QSizeF(screen.size())));
    EXPECT_EQ(window.contentView()->geometry(), QRect(0, 0, 300, 100));
}

TEST(WindowLayer, ChildrenAreLayersAboveTheContentViewAndMoveWithTheParent) {
    const QRect screen = mainScreenGeometry();
    Window parent(QRectF(0, 0, screen.width(), screen.height()));
    RecordingWindow first(QRectF(10, 10, 50, 20));
    RecordingWindow second(QRectF(100, 100, 50, 20));
    parent.orderFront();
    parent.addChildWindow(&first, kWindowAbove);
    parent.addChildWindow(&second, kWindowAbove);
    EXPECT_EQ(first.parents, (QList<Window*>{&parent}));
    EXPECT_EQ(first.parentWindow(), &parent);
    EXPECT_EQ(parent.childWindows(), (QList<Window*>{&first, &second}));
    // One native window: the children are widgets inside the parent's, stacked in order.
    EXPECT_EQ(first.widget()->parentWidget(), parent.widget());
    EXPECT_FALSE(first.widget()->isWindow());
    // The child's top edge is at 10 + 20 = 30 from the bottom of the parent, hence height - 30
    // from its top.
    EXPECT_EQ(first.widget()->geometry(), QRect(10, screen.height() - 30, 50, 20));
    // Qt keeps sibling widgets in stacking order, the last one on top, so a higher index means
    // drawn above.
    const QObjectList stack = parent.widget()->children();
    EXPECT_LT(stack.indexOf(parent.contentView()), stack.indexOf(first.widget()));
    EXPECT_LT(stack.indexOf(first.widget()), stack.indexOf(second.widget()));
    EXPECT_TRUE(first.ignoresMouseEvents());
    EXPECT_TRUE(first.isOnScreen());
    EXPECT_EQ(Window::windowForWidget(first.contentView()), &first);

    // The child's frame is in screen coordinates and rises with the parent, from y = 10 to 60,
    // while its widget is placed relative to the parent's and stays put.
    parent.setFrameOrigin(QPointF(0, 50));
    EXPECT_EQ(first.frame(), QRectF(10, 60, 50, 20));
    EXPECT_EQ(first.widget()->geometry(), QRect(10, screen.height() - 30, 50, 20));  // same place inside

    // The child is never ordered out itself; whether it is on screen follows from its parent.
    parent.orderOut();
    EXPECT_FALSE(first.isOnScreen());
    parent.orderFront();
    // The parent is visible again here, so the child disappears because it was detached and not
    // because its parent is hidden.
    parent.removeChildWindow(&first);
    EXPECT_EQ(first.parents, (QList<Window*>{&parent, nullptr}));
    EXPECT_FALSE(first.isOnScreen());
    EXPECT_FALSE(first.widget()->isVisible());
}

TEST(WindowLayer, AlphaFadesLayersAndDarkensNativeWindows) {
    const QRect screen = mainScreenGeometry();
    Window parent(QRectF(0, 0, screen.width(), screen.height()));
    Window child(QRectF(10, 10, 50, 20));
    parent.orderFront();
    parent.addChildWindow(&child, kWindowAbove);
    // Alpha 0 hides the widget but does not order the window out: isOnScreen() stays true, and a
    // higher alpha brings the widget back.
    child.setAlphaValue(0);
    EXPECT_FALSE(child.widget()->isVisible());  // a layer at alpha 0 costs nothing
    EXPECT_TRUE(child.isOnScreen());
    child.setAlphaValue(0.5f);
    EXPECT_TRUE(child.widget()->isVisible());
    ASSERT_NE(child.widget()->graphicsEffect(), nullptr);
    EXPECT_TRUE(child.widget()->graphicsEffect()->isEnabled());
    // Values above 1 are clamped to 1. At full opacity the effect stays attached but is switched
    // off.
    child.setAlphaValue(1.5f);
    EXPECT_EQ(child.alphaValue(), 1.0f);
    EXPECT_FALSE(child.widget()->graphicsEffect()->isEnabled());

    // The native window fades by an opaque black layer above everything in it.
    parent.setAlphaValue(0.25f);
    // The shade has no accessor, so it is found by elimination: the visible child widget that is
    // neither the content view nor the child window, which is itself visible again at alpha 1.
    QWidget* shade = nullptr;
    for (QObject* o : parent.widget()->children()) {
        auto* w = qobject_cast<QWidget*>(o);
        if (w && w != parent.contentView() && w != child.widget() && w->isVisible()) shade = w;
    }
    ASSERT_NE(shade, nullptr);
    EXPECT_EQ(parent.widget()->children().last(), shade);
    EXPECT_EQ(shade->geometry(), parent.widget()->rect());
    // The shade covers the whole window, so without this attribute it would catch the mouse events
    // meant for the widgets below it.
    EXPECT_TRUE(shade->testAttribute(Qt::WA_TransparentForMouseEvents));
    parent.setAlphaValue(1);
    EXPECT_FALSE(shade->isVisible());
    parent.removeChildWindow(&child);
}

TEST(WindowLayer, ResizingPostsTheResizeNotification) {
    Window window(QRectF(0, 0, 100, 100));
    int resizes = 0, moves = 0;
    Observers observers;
    // The handlers count only notifications that carry this window, so those of other windows
    // would not disturb the totals.
    observers.add(kWindowDidResizeNotification, [&](const Notification& n) {
        if (n.objectAs<Window>() == &window) ++resizes;
    });
    observers.add(kWindowDidMoveNotification, [&](const Notification& n) {
        if (n.objectAs<Window>() == &window) ++moves;
    });
    // The first call repeats the current frame and posts nothing, the second changes only x and
    // counts as a move, the third changes only the width and counts as a resize.
    window.setFrame(QRectF(0, 0, 100, 100), true);
    window.setFrame(QRectF(5, 0, 100, 100), true);
    window.setFrame(QRectF(5, 0, 120, 100), true);
    EXPECT_EQ(resizes, 1);
    EXPECT_EQ(moves, 1);
}

TEST(WindowLayer, TrackingRectanglesReportEntriesAndExits) {
    RecordingWindow window(QRectF(0, 0, 400, 300));
    const int a = window.addTrackingRect(QRectF(0, 0, 100, 100), false);
    const int b = window.addTrackingRect(QRectF(50, 50, 100, 100), false);
    EXPECT_NE(a, 0);
    EXPECT_NE(a, b);
    // The first rectangle spans 0 to 100 and the second 50 to 150 on both axes. (10, 10) enters
    // the first, (60, 60) the second as well, (120, 120) leaves the first, and (100, 150) lies on
    // the second's upper edge and leaves it.
    window.trackMouseLocation(QPointF(10, 10));
    window.trackMouseLocation(QPointF(60, 60));
    window.trackMouseLocation(QPointF(120, 120));
    window.trackMouseLocation(QPointF(100, 150));  // on the upper edges: outside both
    EXPECT_EQ(window.events,
              (QStringList{QStringLiteral("enter %1").arg(a), QStringLiteral("enter %1").arg(b),
                           QStringLiteral("exit %1").arg(a), QStringLiteral("exit %1").arg(b)}));
    window.events.clear();
    window.removeTrackingRect(a);
    // This point lies in both rectangles, but the removed one must stay silent. Leaving the window
    // then ends the remaining one without a new location.
    window.trackMouseLocation(QPointF(60, 60));
    window.trackMouseExit();
    EXPECT_EQ(window.events,
              (QStringList{QStringLiteral("enter %1").arg(b), QStringLiteral("exit %1").arg(b)}));
}

TEST(WindowLayer, ATrackingRectangleHoldsItsLowEdgesButNotItsHighOnes) {
    // Rectangles side by side share no point: x = 100 and y = 100 belong to the next ones.
    const struct {
        QPointF point;
        bool inside;
    } cases[] = {{{0, 0}, true},     {{99.9, 50}, true},  {{50, 99.9}, true},  {{100, 50}, false},
                 {{50, 100}, false}, {{-0.1, 50}, false}, {{50, -0.1}, false}, {{100, 100}, false}};
    for (const auto& c : cases) {
        // A new window for each case, so no rectangle counts as entered already when the point
        // arrives.
        RecordingWindow window(QRectF(0, 0, 400, 300));
        const int tag = window.addTrackingRect(QRectF(0, 0, 100, 100), false);
        window.trackMouseLocation(c.point);
        EXPECT_EQ(window.events, c.inside ? QStringList{QStringLiteral("enter %1").arg(tag)} : QStringList())
            << c.point.x() << ", " << c.point.y();
    }
}

TEST(WindowLayer, TheNativeWindowsMouseMovesReachTheWindow) {
    const QRect screen = mainScreenGeometry();
    RecordingWindow window(QRectF(0, 0, screen.width(), screen.height()));
    const int zone = window.addTrackingRect(QRectF(0, screen.height() - 100, 100, 100), false);
    window.orderFront();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(window.widget()->windowHandle(), 30000));
    QTest::mouseMove(window.widget()->windowHandle(), QPoint(50, 50));  // top left on screen
    EXPECT_EQ(window.events, (QStringList{QStringLiteral("enter %1").arg(zone)}));
    EXPECT_EQ(window.moves, 0);  // not accepting mouse-moved events yet
    window.setAcceptsMouseMovedEvents(true);
    QTest::mouseMove(window.widget()->windowHandle(), QPoint(300, 300));
    EXPECT_EQ(window.moves, 1);
    EXPECT_EQ(window.events.last(), QStringLiteral("exit %1").arg(zone));
}

TEST(WindowLayer, KeyCharactersAsTheKeyMapsReadThem) {
    // Arrow and function keys have no text and map to code points from 0xF700 up. Control is
    // undone ("\x01" reads as "a"), Shift is kept ("A"), and a modifier key pressed alone gives an
    // empty string.
    struct Case {
        int key;
        Qt::KeyboardModifiers modifiers;
        QString text;
        QString characters;
    } cases[] = {
        {Qt::Key_Escape, Qt::NoModifier, QStringLiteral("\x1b"), QString(QChar(0x1B))},
        {Qt::Key_Space, Qt::NoModifier, QStringLiteral(" "), QStringLiteral(" ")},
        {Qt::Key_Left, Qt::NoModifier, QString(), QString(QChar(0xF702))},
        {Qt::Key_Right, Qt::ShiftModifier, QString(), QString(QChar(0xF703))},
        {Qt::Key_Up, Qt::NoModifier, QString(), QString(QChar(0xF700))},
        {Qt::Key_F2, Qt::NoModifier, QString(), QString(QChar(0xF705))},
        {Qt::Key_A, Qt::ControlModifier, QStringLiteral("\x01"), QStringLiteral("a")},
        {Qt::Key_A, Qt::ShiftModifier, QStringLiteral("A"), QStringLiteral("A")},
        {Qt::Key_Plus, Qt::NoModifier, QStringLiteral("+"), QStringLiteral("+")},
        {Qt::Key_Return, Qt::NoModifier, QStringLiteral("\r"), QStringLiteral("\r")},
        {Qt::Key_Shift, Qt::ShiftModifier, QString(), QString()},
    };
    for (const Case& c : cases) {
        QKeyEvent event(QEvent::KeyPress, c.key, c.modifiers, c.text);
        EXPECT_EQ(charactersIgnoringModifiers(&event), c.characters) << c.key;
    }
}

// With no modifier each possible action adds its own bit, and move or link adds the generic one
// too; Control narrows copy and move down to copy. In the other direction the chosen operation
// outweighs the action Qt proposes: generic becomes a move although a copy was proposed.
TEST(WindowLayer, DragOperationMasks) {
    struct Case {
        Qt::DropActions possible;
        Qt::KeyboardModifiers modifiers;
        int mask;
    } cases[] = {
        {Qt::CopyAction | Qt::MoveAction | Qt::LinkAction, Qt::NoModifier,
         kDragOperationCopy | kDragOperationLink | kDragOperationGeneric | kDragOperationMove},
        {Qt::CopyAction | Qt::MoveAction, Qt::ControlModifier, kDragOperationCopy},
        {Qt::CopyAction, Qt::NoModifier, kDragOperationCopy},
        {Qt::LinkAction, Qt::NoModifier, kDragOperationLink | kDragOperationGeneric},
        {Qt::IgnoreAction, Qt::NoModifier, kDragOperationNone},
    };
    for (const Case& c : cases) EXPECT_EQ(dragOperationMask(c.possible, c.modifiers), c.mask);
    EXPECT_EQ(
        qtDropActionForOperation(kDragOperationGeneric, Qt::CopyAction | Qt::MoveAction, Qt::CopyAction),
        Qt::MoveAction);
    EXPECT_EQ(qtDropActionForOperation(kDragOperationCopy, Qt::CopyAction | Qt::MoveAction, Qt::MoveAction),
              Qt::CopyAction);
    EXPECT_EQ(qtDropActionForOperation(kDragOperationNone, Qt::CopyAction, Qt::CopyAction), Qt::IgnoreAction);
}

TEST(WindowLayer, TheWindowSystemsScreensComeMainFirst) {
    const QList<Screen> screens = ScreenList::system().screens();
    ASSERT_EQ(screens.size(), QGuiApplication::screens().size());
    ASSERT_FALSE(screens.isEmpty());
    EXPECT_EQ(screens.first().qtScreen, QGuiApplication::primaryScreen());
    EXPECT_EQ(ScreenList::system().mainScreen().frame,
              QRectF(QPointF(0, 0), QSizeF(mainScreenGeometry().size())));
    // A screen beside the main one, its top 124 points above the main screen's.
    const double height = mainScreenGeometry().height();
    EXPECT_EQ(qtRectFromFrame(QRectF(1440, 0, 1280, height + 124)), QRectF(1440, -124, 1280, height + 124));
}
