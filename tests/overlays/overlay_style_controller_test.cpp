// The overlay style editor driven through its controls: each change is stored in the style at
// once, announced, and followed by an overlay of that style; switched-off groups are greyed out.

#include "overlays/overlay_style_controller.h"

#include "overlays/color_well.h"
#include "overlays/parent_overlay.h"
#include "overlays/text_overlay.h"
#include "platform/core/notification_center.h"
#include "platform/core/run_loop.h"
#include "settings/keys.h"
#include "settings/overlay_style.h"
#include "settings/user_defaults.h"

#include "support/test_support.h"

#include <QCheckBox>
#include <QColorDialog>
#include <QComboBox>
#include <QDialog>
#include <QLabel>
#include <QSlider>
#include <QTest>

#include <gtest/gtest.h>

#include <memory>

using platform::RunLoop;

namespace {

// Sets up a style editor and a text overlay that both work on the feedback style. They are not
// connected to each other here, so a change seen in the overlay has travelled through the stored
// style and its notification. Tests act on the controls, then compare three places: the style, the
// overlay and the list of announcements.
class OverlayStyleControllerTest : public ::testing::Test {
  protected:
    // The parent has to exist before the overlay that hangs from it, and the store before anything
    // that reads a style. The observer is added last, so whatever is posted during the setup is
    // not recorded.
    void SetUp() override {
        CNUserDefaults::resetForTesting(&_store);
        RunLoop::setManualClock(true);
        parent = std::make_unique<CNParentOverlay>(QRectF(0, 0, 1024, 768), CNFullscreenOverlayStyle);
        parent->orderFront();
        overlay = CNTextOverlay::textOverlayWithParent(parent.get(), CNFeedbackOverlayStyle);
        editor = std::make_unique<CNOverlayStyleController>(QStringLiteral("Feedback Style"));
        editor->setupWithModelForKey(CNFeedbackOverlayStyle);
        editor->window()->show();
        // The same notification is posted for other settings too, with their key as its object.
        // Only those that name the feedback style are kept, which leaves out, for example, the
        // posts that the text size test makes itself.
        _observers.add(CNPreferencesChangedNotification, [this](const platform::Notification& n) {
            if (n.isObject(CNFeedbackOverlayStyle)) announced << n.userInfo;
        });
    }
    // The observer captures `this`, so it goes first and nothing posted during the teardown
    // reaches it. The overlay goes before its parent, and the store is detached once its users are
    // gone.
    void TearDown() override {
        _observers.removeAll();
        editor.reset();
        overlay.reset();
        parent.reset();
        RunLoop::setManualClock(false);
        CNUserDefaults::resetForTesting(nullptr);
    }
    CNOverlayStyleDefaults* style() const { return editor->model(); }
    // Clicks `box` as the user does.
    static void click(QCheckBox* box) {
        // A check box reacts only on its indicator and label. The middle of a wide box may lie
        // beyond the label, so the click goes near the left edge, at half the height.
        QTest::mouseClick(box, Qt::LeftButton, {}, QPoint(6, box->height() / 2));
    }
    // Chooses the item tagged `tag` of `menu` with the keyboard, as the user does.
    static void choose(QComboBox* menu, int tag) {
        // Turns the tag into a row, goes to the first row and steps down from there, so the result
        // does not depend on the earlier choice. Rows passed on the way may be stored and
        // announced as well, which is why tests look at the last announcement. An unknown tag
        // gives -1 and ends the helper before a key is sent.
        const int target = menu->findData(tag);
        ASSERT_GE(target, 0) << tag;
        QTest::keyClick(menu, Qt::Key_Home);
        while (menu->currentIndex() < target) QTest::keyClick(menu, Qt::Key_Down);
        ASSERT_EQ(menu->currentIndex(), target);
    }
    // With `enabled` false this asks whether all the widgets are disabled, which is more than "not
    // all enabled". An empty list passes in both cases.
    static bool allEnabled(const QList<QWidget*>& widgets, bool enabled) {
        for (QWidget* w : widgets) {
            if (w->isEnabled() != enabled) return false;
        }
        return true;
    }

    platform::UserDefaults _store{QString()};
    std::unique_ptr<CNParentOverlay> parent;
    std::unique_ptr<CNTextOverlay> overlay;
    std::unique_ptr<CNOverlayStyleController> editor;
    QList<QVariantMap> announced;
    platform::Observers _observers;
};

}  // namespace

TEST_F(OverlayStyleControllerTest, ShadowOffDisablesItsElevenControlsAndTheOverlayDropsItsShadow) {
    ASSERT_TRUE(style()->shadowOn());
    ASSERT_TRUE(overlay->textView()->shadow());
    // The fixed size also keeps the group checks below from passing on an empty list.
    ASSERT_EQ(editor->shadowGroup().size(), 11);
    EXPECT_TRUE(allEnabled(editor->shadowGroup(), true));

    click(editor->shadowOnBox());
    EXPECT_TRUE(allEnabled(editor->shadowGroup(), false));
    EXPECT_FALSE(style()->shadowOn());
    EXPECT_EQ(style()->objectForKey(CNStyleShadowOn), QVariant(false));
    EXPECT_EQ(overlay->textView()->shadow(), nullptr);
    ASSERT_EQ(announced.size(), 1);
    // The announcement maps the changed attribute's name to itself; the new value is not in it and
    // has to be read from the style.
    EXPECT_EQ(announced.last(), (QVariantMap{{CNStyleShadowOn, CNStyleShadowOn}}));

    click(editor->shadowOnBox());
    EXPECT_TRUE(allEnabled(editor->shadowGroup(), true));
    EXPECT_TRUE(style()->shadowOn());
    EXPECT_NE(overlay->textView()->shadow(), nullptr);
}

TEST_F(OverlayStyleControllerTest, WithTheBackgroundOffTheRadiusAndFrameRowsStayDisabled) {
    // Rounding and frame are on while the background is off. The two boxes must show their stored
    // state and still be greyed, since a row is usable only when its own switch and the background
    // are both on.
    style()->setBackgroundOn(false);
    style()->setBackgroundRounded(true);
    style()->setFrameOn(true);
    editor->syncWithModel();
    EXPECT_TRUE(editor->backgroundRoundedBox()->isChecked());
    EXPECT_TRUE(editor->backgroundFrameOnBox()->isChecked());
    EXPECT_TRUE(allEnabled(editor->backgroundRadiusRow(), false));
    EXPECT_TRUE(allEnabled(editor->backgroundFrameWidthRow(), false));
    EXPECT_FALSE(editor->backgroundRoundedBox()->isEnabled());
    EXPECT_FALSE(editor->backgroundColorWell()->isEnabled());

    // One click brings both rows back, as their own switches were on all along.
    click(editor->backgroundOnBox());
    EXPECT_TRUE(style()->backgroundOn());
    EXPECT_TRUE(allEnabled(editor->backgroundRadiusRow(), true));
    EXPECT_TRUE(allEnabled(editor->backgroundFrameWidthRow(), true));

    // Rounding off greys its row only; with the background off and on again it stays grey.
    click(editor->backgroundRoundedBox());
    EXPECT_TRUE(allEnabled(editor->backgroundRadiusRow(), false));
    EXPECT_TRUE(allEnabled(editor->backgroundFrameWidthRow(), true));
    // Off and on again: enabling the background has to look at the rounding switch again and must
    // not simply enable the whole group.
    click(editor->backgroundOnBox());
    click(editor->backgroundOnBox());
    EXPECT_TRUE(allEnabled(editor->backgroundRadiusRow(), false));
    EXPECT_TRUE(allEnabled(editor->backgroundFrameWidthRow(), true));
    EXPECT_FALSE(style()->backgroundRounded());
}

TEST_F(OverlayStyleControllerTest, TopAndRightStoreTheAlignmentWithTheParentBit) {
    choose(editor->alignmentVerticalMenu(), 0x10);
    choose(editor->alignmentHorizontalMenu(), 2);
    // The editor joins the two tags and adds 0x100 by itself: 0x100 + 0x10 + 2 = 0x112, or 256 +
    // 16 + 2 = 274.
    EXPECT_EQ(style()->alignment(), 0x112);
    EXPECT_EQ(style()->alignment(), 274);
    EXPECT_EQ(announced.last(), (QVariantMap{{CNStyleAlignment, CNStyleAlignment}}));
    // The way back has to split the number again, so that each menu finds its own tag without the
    // added bit.
    editor->syncWithModel();
    EXPECT_EQ(editor->alignmentVerticalMenu()->currentData().toInt(), 0x10);
    EXPECT_EQ(editor->alignmentHorizontalMenu()->currentData().toInt(), 2);
}

TEST_F(OverlayStyleControllerTest, AlphaSlidersShowWholePercentsAndTheOverlayFollows) {
    // The slider counts in thousandths: 855 is stored as 0.855. The field shows whole percents
    // with the rest cut off, so 85.5 becomes 85 and not 86.
    editor->maxAlphaSlider()->setValue(855);
    EXPECT_EQ(editor->maxAlphaField()->text(), QStringLiteral("85"));
    EXPECT_FLOAT_EQ(style()->maxAlpha(), 0.855f);
    EXPECT_FLOAT_EQ(overlay->maxAlpha(), 0.855f);
    // The editor does not keep the bounds ordered: the stored values may cross.
    editor->minAlphaSlider()->setValue(900);
    EXPECT_FLOAT_EQ(style()->minAlpha(), 0.9f);
    EXPECT_FLOAT_EQ(style()->maxAlpha(), 0.855f);
}

TEST_F(OverlayStyleControllerTest, OpacityFieldsReadTheSlidersWholePercentBothWays) {
    struct Case {
        int position;
        const char* field;
    } cases[] = {{0, "0"},    {9, "0"},    {10, "1"},   {70, "7"},   {100, "10"},
                 {290, "29"}, {295, "29"}, {560, "56"}, {570, "57"}, {580, "58"},
                 {855, "85"}, {900, "90"}, {990, "99"}, {999, "99"}, {1000, "100"}};
    for (const Case& c : cases) {
        for (QSlider* slider : {editor->minAlphaSlider(), editor->maxAlphaSlider()}) {
            if (c.position < slider->minimum()) continue;
            QLabel* field =
                slider == editor->minAlphaSlider() ? editor->minAlphaField() : editor->maxAlphaField();
            // Moved by the user (from another position, so that the slider announces the move)...
            slider->setValue(c.position == 500 ? 400 : 500);
            slider->setValue(c.position);
            EXPECT_EQ(field->text(), QString::fromLatin1(c.field)) << c.position;
            // ...and loaded back from the stored style: the same position, the same field.
            editor->syncWithModel();
            EXPECT_EQ(slider->value(), c.position);
            EXPECT_EQ(field->text(), QString::fromLatin1(c.field)) << c.position << " loaded";
        }
    }
    // The shown opacity goes no lower than the style keeps (a tenth).
    editor->maxAlphaSlider()->setValue(0);
    editor->syncWithModel();
    EXPECT_EQ(editor->maxAlphaSlider()->value(), 100);
    EXPECT_FLOAT_EQ(style()->maxAlpha(), 0.1f);
}

TEST_F(OverlayStyleControllerTest, TheShownOpacityRestylesAHiddenOverlayWithoutShowingIt) {
    overlay->setFadingInInterval(0);
    overlay->setFadingOutInterval(0);
    ASSERT_FALSE(overlay->isVisible());
    const float hidden = overlay->alphaValue();
    ASSERT_EQ(hidden, overlay->minAlpha());
    for (int position : {300, 1000, 650}) {
        editor->maxAlphaSlider()->setValue(position);
        EXPECT_FLOAT_EQ(overlay->maxAlpha(), position / 1000.0f);
        EXPECT_EQ(overlay->alphaValue(), hidden) << position;
        EXPECT_FALSE(overlay->isVisible()) << position;
    }
    // Shown, it follows the slider; hidden again, it stays down.
    parent->setFadingInInterval(0);
    parent->show();
    overlay->show();
    EXPECT_FLOAT_EQ(overlay->alphaValue(), 0.65f);
    editor->maxAlphaSlider()->setValue(800);
    EXPECT_FLOAT_EQ(overlay->alphaValue(), 0.8f);
    overlay->hide();
    editor->maxAlphaSlider()->setValue(900);
    EXPECT_EQ(overlay->alphaValue(), hidden);
    EXPECT_FALSE(overlay->isVisible());
}

TEST_F(OverlayStyleControllerTest, TheXOffsetSliderStoresBothComponentsAndUpdatesOnlyItsField) {
    const QString yField = editor->shadowOffsetYField()->text();
    {
        // The Y slider moved without its action (as it holds a value the field does not show yet).
        const QSignalBlocker blocker(editor->shadowOffsetYSlider());
        editor->shadowOffsetYSlider()->setValue(-35);
    }
    // Sliders count in tenths, so 45 is 4.5 and -35 is -3.5. The offset is one stored value, so
    // the X action reads both sliders, and the silent move of the Y slider is stored along with
    // it. Only the X field is rewritten.
    editor->shadowOffsetXSlider()->setValue(45);
    EXPECT_EQ(style()->shadowOffset(), QSizeF(4.5, -3.5));
    EXPECT_EQ(style()->objectForKey(CNStyleShadowOffset).toString(), QStringLiteral("4.5 -3.5"));
    EXPECT_EQ(editor->shadowOffsetXField()->text(), QStringLiteral("4.5"));
    EXPECT_EQ(editor->shadowOffsetYField()->text(), yField);
    ASSERT_TRUE(overlay->textView()->shadow());
    EXPECT_EQ(overlay->textView()->shadow()->shadowOffset(), QSizeF(4.5, -3.5));
}

TEST_F(OverlayStyleControllerTest, RaisingTheMinimumTextSizeRaisesTheStyleSize) {
    choose(editor->textFontSizeMenu(), 24);
    ASSERT_EQ(style()->textFontSize(), 24);
    auto* defaults = CNUserDefaults::standardUserDefaults();
    // Writes the minimum and then announces it, in that order, because the editor reads the value
    // when the notification arrives.
    auto postMinimum = [&](int size) {
        defaults->setInteger(size, CNOverlayTextFontSizeMin);
        platform::NotificationCenter::defaultCenter().postNotificationName(CNPreferencesChangedNotification,
                                                                           CNOverlayTextFontSizeMin);
    };
    // 24 lies below the new minimum of 30, so the menu moves up and the raised size is stored in
    // the style and announced like a choice by the user.
    postMinimum(30);
    EXPECT_EQ(editor->textFontSizeMenu()->currentData().toInt(), 30);
    EXPECT_EQ(style()->textFontSize(), 30);
    EXPECT_EQ(announced.last(), (QVariantMap{{CNStyleTextFontSize, CNStyleTextFontSize}}));
    // A lower minimum leaves the size; one the menu does not offer gets its own item.
    postMinimum(10);
    EXPECT_EQ(style()->textFontSize(), 30);
    postMinimum(31);
    EXPECT_EQ(editor->textFontSizeMenu()->currentText(), QStringLiteral("31"));
    EXPECT_EQ(style()->textFontSize(), 31);
}

// The setters below write to the style directly and the controls learn of it only through
// syncWithModel(). Neither step may announce anything for this style, or the list checked at the
// end would not be empty.
TEST_F(OverlayStyleControllerTest, SyncLoadsEveryControlFromTheStyle) {
    style()->setTextFontSize(18);
    style()->setShadowOn(false);
    style()->setShadowBlurRadius(2.5f);
    style()->setBackgroundRadius(7);
    style()->setFadingInInterval(0.3);
    style()->setMinAlpha(0.25f);
    style()->setAlignment(0x121);
    editor->syncWithModel();
    EXPECT_EQ(editor->textFontSizeMenu()->currentData().toInt(), 18);
    EXPECT_FALSE(editor->shadowOnBox()->isChecked());
    EXPECT_TRUE(allEnabled(editor->shadowGroup(), false));
    // The scales differ by control: tenths for the blur and the background radius (2.5 gives 25, 7
    // gives 70), hundredths for the interval (0.3 gives 30) and thousandths for the alpha (0.25
    // gives 250).
    EXPECT_EQ(editor->shadowBlurRadiusSlider()->value(), 25);
    EXPECT_EQ(editor->backgroundRadiusSlider()->value(), 70);
    EXPECT_EQ(editor->fadingInIntervalSlider()->value(), 30);
    EXPECT_EQ(editor->minAlphaSlider()->value(), 250);
    // 0x121 splits into 0x20 for the vertical menu and 1 for the horizontal one.
    EXPECT_EQ(editor->alignmentVerticalMenu()->currentData().toInt(), 0x20);
    EXPECT_EQ(editor->alignmentHorizontalMenu()->currentData().toInt(), 1);
    // Loading announces nothing.
    EXPECT_TRUE(announced.isEmpty());
}

TEST_F(OverlayStyleControllerTest, DisablingTheEditorGreysEverythingAndEnablingKeepsSwitchedOffGroups) {
    click(editor->shadowOnBox());  // shadow off
    editor->setEnabled(false);
    for (QWidget* w :
         {static_cast<QWidget*>(editor->textColorWell()), static_cast<QWidget*>(editor->textFontSizeMenu()),
          static_cast<QWidget*>(editor->shadowOnBox()), static_cast<QWidget*>(editor->backgroundOnBox()),
          static_cast<QWidget*>(editor->maxAlphaSlider()),
          static_cast<QWidget*>(editor->backgroundRoundedBox())})
        EXPECT_FALSE(w->isEnabled());
    // Enabling must not switch every control on. The shadow box becomes usable again, while its
    // group stays grey because the shadow is still off.
    editor->setEnabled(true);
    EXPECT_TRUE(editor->shadowOnBox()->isEnabled());
    EXPECT_TRUE(allEnabled(editor->shadowGroup(), false));
    EXPECT_TRUE(editor->backgroundRoundedBox()->isEnabled());
}

TEST_F(OverlayStyleControllerTest, AColourPickedInTheSharedPanelIsStoredWithItsAlpha) {
    // The click makes this well the active one and opens the panel that all wells share; from then
    // on the panel's colour goes to the active well.
    QTest::mouseClick(editor->textColorWell(), Qt::LeftButton);
    QColorDialog* panel = CNColorWell::sharedColorPanel();
    ASSERT_TRUE(editor->textColorWell()->isActive());
    EXPECT_TRUE(panel->isVisible());
    EXPECT_TRUE(panel->testOption(QColorDialog::ShowAlphaChannel));
    panel->setCurrentColor(QColor::fromRgbF(1, 0, 0, 0.5));
    // The stored text holds red, green, blue and alpha in this order. Only the first three are
    // compared as text, because the panel may round the alpha: half of 255 is no whole number, and
    // 128 / 255 is about 0.502.
    EXPECT_EQ(style()->objectForKey(CNStyleTextColor).toString().left(6), QStringLiteral("1 0 0 "));
    EXPECT_NEAR(style()->textColor().alphaF(), 0.5, 0.01);
    EXPECT_EQ(overlay->textView()->textColor().red(), 255);
    EXPECT_NEAR(overlay->textView()->textColor().alphaF(), 0.5, 0.01);
    // Another well takes the panel over; the text colour stays.
    QTest::mouseClick(editor->shadowColorWell(), Qt::LeftButton);
    // Blue must reach the shadow only. If the first well were still listening, the red of the text
    // colour would drop from 255 to 0.
    panel->setCurrentColor(QColor::fromRgbF(0, 0, 1, 1));
    EXPECT_EQ(style()->textColor().red(), 255);
    EXPECT_EQ(style()->shadowColor().blue(), 255);
    // The panel outlives this test's editor, so it is closed here and not left open for later
    // tests.
    CNColorWell::closeSharedColorPanel();
    EXPECT_FALSE(panel->isVisible());
}
