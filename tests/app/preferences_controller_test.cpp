// The preferences window driven through its widgets: each control writes its setting at once
// and announces it; the encoding pop-up keeps its short list; the groups follow their switches;
// the font-size minimum follows the styles; the version group follows a check made elsewhere.

#include "app/preferences_controller.h"

#include "app/app_controller.h"
#include "playlist/playlist_controller.h"

#include "overlays/color_well.h"
#include "overlays/overlay_style_controller.h"
#include "platform/core/notification_center.h"
#include "settings/keys.h"
#include "settings/overlay_style.h"
#include "settings/user_defaults.h"
#include "subtitles/string_encodings.h"

#include "support/test_support.h"

#include <QAbstractButton>
#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QDialog>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QRadioButton>
#include <QSlider>
#include <QSpinBox>
#include <QTabWidget>
#include <QTest>

#include <gtest/gtest.h>

#include <memory>

// Tests a preferences window by clicking and typing into its widgets, then comparing three things:
// the widget, the stored setting and the change notices posted. The fixture puts its own settings
// store behind the standard defaults, and an observer collects the announced keys in posted. A
// test first writes its starting settings, then calls open(), which makes or reloads the window
// and empties posted, so what gathers there afterwards comes from the test's own actions. Quoted
// printing of QString keeps failed comparisons readable.
static void PrintTo(const QString& s, std::ostream* os) {
    *os << '"' << s.toStdString() << '"';
}

namespace {

class PreferencesControllerTest : public ::testing::Test {
  protected:
    // The store is swapped in before anything reads a setting. The observer keeps only notices
    // without user info and records their string object, the key of the changed setting, so a
    // notice that carries extra data does not count in the tests below.
    void SetUp() override {
        CNUserDefaults::resetForTesting(&_store);
        _observers.add(CNPreferencesChangedNotification, [this](const platform::Notification& n) {
            if (n.userInfo.isEmpty()) posted << n.stringObject();
        });
    }
    // The order matters: the observers go first, so nothing is recorded during teardown, and the
    // window goes while _store is still in place, so whatever it reads or writes on the way out
    // stays in the test's store.
    void TearDown() override {
        _observers.removeAll();
        prefs.reset();
        CNUserDefaults::resetForTesting(nullptr);
    }
    platform::UserDefaults* defaults() { return CNUserDefaults::standardUserDefaults(); }
    // Makes the window from the settings as they are now and shows it on `tab`.
    void open(const QString& tab = QStringLiteral("Movie")) {
        // The window is made at the first call only, so hooks must be filled in before that. A
        // later call in the same test reloads the same window, and pointers to its widgets taken
        // earlier stay usable.
        if (!prefs) prefs = std::make_unique<CNPreferencesController>(hooks);
        prefs->syncWithDefaults();
        prefs->window()->show();
        showTab(tab);
        posted.clear();
    }
    // A title that no tab has leaves the current tab as it was and fails the assertion. A fatal
    // assertion returns from this helper only; the calling test goes on.
    void showTab(const QString& title) {
        for (int i = 0; i < prefs->tabs()->count(); ++i) {
            if (prefs->tabs()->tabText(i) == title) prefs->tabs()->setCurrentIndex(i);
        }
        ASSERT_EQ(prefs->tabs()->tabText(prefs->tabs()->currentIndex()), title);
    }
    static QString name(uint32_t encoding) {
        return KTStringEncodings::localizedNameOfStringEncoding(encoding);
    }
    // Stores the list in the order given, most recently used first, and the default beside it. The
    // window does not pick this up until the next open().
    void setEncodings(const QList<uint32_t>& list, uint32_t current) {
        QVariantList stored;
        for (uint32_t e : list) stored << QVariant::fromValue<qlonglong>(e);
        defaults()->setObject(stored, CNSubtitlesEncodingsList);
        defaults()->setInteger(current, CNSubtitlesDefaultEncoding);
    }
    QList<uint32_t> encodings() {
        QList<uint32_t> list;
        for (const QVariant& v : defaults()->arrayForKey(CNSubtitlesEncodingsList)) list << v.toUInt();
        return list;
    }
    // Looks through the menu's direct items and gives the first with this title, or nullptr if
    // there is none.
    QAction* moreEncodingsItem(const QString& title) {
        for (QAction* item : prefs->moreEncodingsMenu()->actions()) {
            if (item->text() == title) return item;
        }
        return nullptr;
    }
    // The pop-up lists its names alphabetically while the setting keeps them by last use. Expected
    // titles go through this comparison so that both sides have one order in every locale.
    static QStringList sorted(QStringList names) {
        std::sort(names.begin(), names.end(),
                  [](const QString& a, const QString& b) { return QString::localeAwareCompare(a, b) < 0; });
        return names;
    }
    // Clicks near the left edge, where the indicator of a check box or radio button lies. Such a
    // button can be wider than its label and ignores clicks beyond it, so the default click in the
    // centre could miss. A button 20 high is clicked at (6, 10).
    static void click(QAbstractButton* button) {
        QTest::mouseClick(button, Qt::LeftButton, {}, QPoint(6, button->height() / 2));
    }

    platform::UserDefaults _store{QString()};
    CNPreferencesController::Hooks hooks;
    std::unique_ptr<CNPreferencesController> prefs;
    // Announced keys in order of arrival, repeats included, since the last open() or clear().
    QStringList posted;
    // Declared last and so destroyed first: the observer's callback appends to posted, which must
    // outlive it.
    platform::Observers _observers;
};

// Ordered from most to least recently used. The first is the default in the tests that store this
// list, and the last is the one that has to give way to a newcomer.
const QList<uint32_t> kFive = {kCNUTF8StringEncoding, kCNWindowsCP1252StringEncoding,
                               kCNISOLatin1StringEncoding, kCNWindowsCP1250StringEncoding,
                               kCNWindowsCP1251StringEncoding};

}  // namespace

TEST_F(PreferencesControllerTest, ASixthEncodingFromMoreEncodingsDropsTheOldestAndBecomesTheDefault) {
    // Five places for five encodings: the list is full, so a new one can only come in if another
    // leaves.
    defaults()->setInteger(5, CNSubtitlesEncodingsListSize);
    setEncodings(kFive, kCNUTF8StringEncoding);
    open(QStringLiteral("Subtitles"));
    QStringList names;
    for (uint32_t e : kFive) names << name(e);
    ASSERT_EQ(prefs->encodingPopUpTitles(), sorted(names));
    EXPECT_EQ(prefs->selectedEncodingTitle(), name(kCNUTF8StringEncoding));
    EXPECT_TRUE(moreEncodingsItem(name(kCNUTF8StringEncoding))->isChecked());

    QAction* roman = moreEncodingsItem(name(kCNMacOSRomanStringEncoding));
    ASSERT_TRUE(roman);
    roman->trigger();

    // Roman enters at the front, the four most recent move down one place each, and CP1251, the
    // last of the five, falls off the end.
    const QList<uint32_t> expected = {kCNMacOSRomanStringEncoding, kCNUTF8StringEncoding,
                                      kCNWindowsCP1252StringEncoding, kCNISOLatin1StringEncoding,
                                      kCNWindowsCP1250StringEncoding};
    EXPECT_EQ(encodings(), expected);
    QStringList expectedNames;
    for (uint32_t e : expected) expectedNames << name(e);
    EXPECT_EQ(prefs->encodingPopUpTitles(), sorted(expectedNames));
    EXPECT_FALSE(prefs->encodingPopUpTitles().contains(name(kCNWindowsCP1251StringEncoding)));
    EXPECT_EQ(defaults()->integerForKey(CNSubtitlesDefaultEncoding), kCNMacOSRomanStringEncoding);
    EXPECT_EQ(prefs->selectedEncodingTitle(), name(kCNMacOSRomanStringEncoding));
    EXPECT_TRUE(roman->isChecked());
    EXPECT_FALSE(moreEncodingsItem(name(kCNUTF8StringEncoding))->isChecked());
    // Both the list and the default have changed, yet exactly one notice is expected, under the
    // default's key.
    EXPECT_EQ(posted, QStringList{CNSubtitlesDefaultEncoding});

    // Choosing the default again changes and announces nothing.
    posted.clear();
    roman->trigger();
    EXPECT_EQ(encodings(), expected);
    EXPECT_TRUE(posted.isEmpty());
    EXPECT_TRUE(roman->isChecked());
}

TEST_F(PreferencesControllerTest, ChoosingTheThirdListedEncodingMovesItToTheFront) {
    setEncodings(kFive, kCNUTF8StringEncoding);
    open(QStringLiteral("Subtitles"));
    // The pop-up's own item, as the user picks it from the pop-up's menu.
    QAction* latin1 = nullptr;
    for (QAction* item : prefs->subtitlesEncodingPopUp()->menu()->actions()) {
        if (item->text() == name(kCNISOLatin1StringEncoding)) latin1 = item;
    }
    ASSERT_TRUE(latin1);
    latin1->trigger();
    EXPECT_EQ(prefs->selectedEncodingTitle(), name(kCNISOLatin1StringEncoding));
    EXPECT_TRUE(latin1->isChecked());
    // Latin 1 moves from index 2 to 0, the two before it move down by one and the two after it
    // stay. Nothing is added, so nothing drops out.
    const QList<uint32_t> expected = {kCNISOLatin1StringEncoding, kCNUTF8StringEncoding,
                                      kCNWindowsCP1252StringEncoding, kCNWindowsCP1250StringEncoding,
                                      kCNWindowsCP1251StringEncoding};
    EXPECT_EQ(encodings(), expected);
    EXPECT_EQ(defaults()->integerForKey(CNSubtitlesDefaultEncoding), kCNISOLatin1StringEncoding);
    EXPECT_EQ(posted, QStringList{CNSubtitlesDefaultEncoding});
    // The pop-up keeps its items, sorted; the menu item of the new default has the check mark.
    EXPECT_EQ(prefs->encodingPopUpTitles().size(), 5);
    EXPECT_TRUE(moreEncodingsItem(name(kCNISOLatin1StringEncoding))->isChecked());
    EXPECT_FALSE(moreEncodingsItem(name(kCNUTF8StringEncoding))->isChecked());
}

TEST_F(PreferencesControllerTest, TheCursorDelayLabelReadsNeverAbove10Seconds) {
    defaults()->setInteger(2, CNCursorAutohideDelay);
    open(QStringLiteral("Advanced"));
    EXPECT_EQ(prefs->cursorHideDelayLabel()->text(), QStringLiteral("2 sec."));
    // End takes the slider to its maximum. That is 11, one step past the longest delay of 10
    // seconds, and this extra position is what the label shows as "Never". The setting stores the
    // plain 11.
    QTest::keyClick(prefs->cursorHideDelay(), Qt::Key_End);
    EXPECT_EQ(prefs->cursorHideDelay()->value(), 11);
    EXPECT_EQ(prefs->cursorHideDelayLabel()->text(), QStringLiteral("Never"));
    EXPECT_EQ(defaults()->integerForKey(CNCursorAutohideDelay), 11);
    EXPECT_EQ(posted, QStringList{CNCursorAutohideDelay});
    // One step back from 11 gives 10, a real delay again, so the label returns to seconds.
    QTest::keyClick(prefs->cursorHideDelay(), Qt::Key_Left);
    EXPECT_EQ(prefs->cursorHideDelayLabel()->text(), QStringLiteral("10 sec."));
    EXPECT_EQ(defaults()->integerForKey(CNCursorAutohideDelay), 10);
}

TEST_F(PreferencesControllerTest, TheSortOptionsAreEnabledOnlyForSorting) {
    defaults()->setInteger(0, CNPlaylistDefaultArrangement);
    open(QStringLiteral("Playlist"));
    auto optionsEnabled = [&] {
        bool on = prefs->playlistSortNumerically()->isEnabled();
        for (QAbstractButton* cell : prefs->playlistSortOnlyFilenames()) on = on && cell->isEnabled();
        return on;
    };
    // Not the same as negating optionsEnabled, which would already hold with a single option
    // disabled. Together the two lambdas prove that the options switch as a group: all on or all
    // off.
    auto anyOptionEnabled = [&] {
        bool on = prefs->playlistSortNumerically()->isEnabled();
        for (QAbstractButton* cell : prefs->playlistSortOnlyFilenames()) on = on || cell->isEnabled();
        return on;
    };
    EXPECT_FALSE(anyOptionEnabled());
    // button() looks up by id, not by position, and the id is the value written to the setting.
    click(prefs->playlistSort()->button(2));
    EXPECT_TRUE(optionsEnabled());
    EXPECT_EQ(defaults()->integerForKey(CNPlaylistDefaultArrangement), 2);
    click(prefs->playlistSort()->button(1));
    EXPECT_FALSE(anyOptionEnabled());
    EXPECT_EQ(defaults()->integerForKey(CNPlaylistDefaultArrangement), 1);
    EXPECT_EQ(posted, (QStringList{CNPlaylistDefaultArrangement, CNPlaylistDefaultArrangement}));
    // Reopened on sorting, the options come up enabled; "file names only" is its cell of tag 1.
    defaults()->setInteger(2, CNPlaylistDefaultArrangement);
    // Written straight to the settings, so the open() that follows has to load both values into
    // the existing window.
    defaults()->setBool(true, CNSortOnlyFilenames);
    open(QStringLiteral("Playlist"));
    EXPECT_TRUE(optionsEnabled());
    click(prefs->playlistSortOnlyFilenames().at(0));
    EXPECT_FALSE(defaults()->boolForKey(CNSortOnlyFilenames));
}

TEST_F(PreferencesControllerTest, AStyleSizeBelowTheMinimumLowersTheMinimum) {
    defaults()->setInteger(20, CNOverlayTextFontSizeMin);
    open(QStringLiteral("Overlays"));
    EXPECT_EQ(prefs->overlayTextFontSizeMin()->currentData().toInt(), 20);
    CNOverlayStyleController* feedback = prefs->feedbackStyleController();
    QComboBox* size = feedback->textFontSizeMenu();
    size->setCurrentIndex(size->findData(14));
    // QComboBox emits activated only when a user picks an item, not on setCurrentIndex, so the
    // signal is sent by hand to stand for the pick.
    emit size->activated(size->currentIndex());
    EXPECT_EQ(feedback->model()->textFontSize(), 14);
    // The minimum was 20 and the style now asks for 14, so the minimum gives way and becomes 14;
    // the style keeps its size.
    EXPECT_EQ(defaults()->integerForKey(CNOverlayTextFontSizeMin), 14);
    EXPECT_EQ(prefs->overlayTextFontSizeMin()->currentData().toInt(), 14);
    EXPECT_TRUE(posted.contains(CNOverlayTextFontSizeMin));
    // A size above the minimum, or a style the minimum does not govern, leaves it.
    size->setCurrentIndex(size->findData(40));
    emit size->activated(size->currentIndex());
    // The main window's style is the one the minimum does not govern: its size of 10 lies below 14
    // and still must not pull the minimum down. The final check covers this and the size of 40
    // together.
    QComboBox* windowSize = prefs->mainWindowStyleController()->textFontSizeMenu();
    windowSize->setCurrentIndex(windowSize->findData(10));
    emit windowSize->activated(windowSize->currentIndex());
    EXPECT_EQ(defaults()->integerForKey(CNOverlayTextFontSizeMin), 14);
}

TEST_F(PreferencesControllerTest, AVersionCheckStartedElsewhereDisablesTheButtonUntilItEnds) {
    int checks = 0;
    const void* sender = nullptr;
    // Set before open(), because the window receives the hooks when it is made. The hook starts no
    // check, it only counts the call and keeps the sender; the test posts the begin and end
    // notices itself.
    hooks.checkNow = [&](const void* s) {
        ++checks;
        sender = s;
    };
    defaults()->removeObjectForKey(CNNewVersionLastTimeChecked);
    // With the stored value removed and an empty registered one, no date can be found, which is
    // the state shown as "Never".
    _store.registerDefaults({{CNNewVersionLastTimeChecked, QVariant()}});
    open(QStringLiteral("Updates"));
    EXPECT_EQ(prefs->versionCheckLastTime()->text(), QStringLiteral("Never"));
    EXPECT_EQ(prefs->versionCheckStatus()->text(), QStringLiteral("Unknown"));
    click(prefs->versionCheckNow());
    EXPECT_EQ(checks, 1);
    EXPECT_EQ(sender, prefs->versionCheckNow());  // a check the user asked for

    auto& centre = platform::NotificationCenter::defaultCenter();
    centre.postNotificationName(CNVersionCheckNotification, CNVersionCheckBeginNotification);
    EXPECT_FALSE(prefs->versionCheckNow()->isEnabled());
    EXPECT_EQ(prefs->versionCheckLastTime()->text(), QStringLiteral("Checking now..."));
    const QDateTime when(QDate(2026, 3, 4), QTime(5, 6), Qt::UTC);
    // The outcome is stored before the end notice is posted, since the notice itself carries
    // neither date nor status and the labels are expected to be right as soon as it has been
    // delivered.
    defaults()->setObject(when, CNNewVersionLastTimeChecked);
    defaults()->setObject(QStringLiteral("Up to date"), CNNewVersionStatus);
    centre.postNotificationName(CNVersionCheckNotification, CNVersionCheckEndNotification);
    EXPECT_TRUE(prefs->versionCheckNow()->isEnabled());
    // The date is stored in UTC and shown in local time, so the expected text is converted the
    // same way and holds in any time zone.
    EXPECT_EQ(prefs->versionCheckLastTime()->text(),
              QLocale().toString(when.toLocalTime(), QLocale::ShortFormat));
    EXPECT_EQ(prefs->versionCheckStatus()->text(), QStringLiteral("Up to date"));

    // Hidden, the window still follows a check's outcome.
    prefs->window()->hide();
    const QDateTime later = when.addDays(1);
    defaults()->setObject(later, CNNewVersionLastTimeChecked);
    defaults()->setObject(QStringLiteral("Newer Release version 2.0 available"), CNNewVersionStatus);
    centre.postNotificationName(CNPreferencesChangedNotification, CNNewVersionLastTimeChecked);
    EXPECT_EQ(prefs->versionCheckLastTime()->text(),
              QLocale().toString(later.toLocalTime(), QLocale::ShortFormat));
    // Only the date's key was announced, but the status label has to be refreshed with it.
    EXPECT_EQ(prefs->versionCheckStatus()->text(), QStringLiteral("Newer Release version 2.0 available"));
}

TEST_F(PreferencesControllerTest, TheVersionGroupFollowsItsCheckBox) {
    defaults()->setBool(false, CNNewVersionShouldCheck);
    open(QStringLiteral("Updates"));
    EXPECT_FALSE(prefs->versionCheckBeta()->isEnabled());
    EXPECT_FALSE(prefs->versionCheckPeriod()->isEnabled());
    click(prefs->versionCheck());
    EXPECT_TRUE(defaults()->boolForKey(CNNewVersionShouldCheck));
    EXPECT_TRUE(prefs->versionCheckBeta()->isEnabled());
    EXPECT_TRUE(prefs->versionCheckPeriod()->isEnabled());
}

TEST_F(PreferencesControllerTest, EveryCheckBoxWritesItsSettingAtOnce) {
    const std::pair<const char*, const QString*> rows[] = {
        {"Movie", &CNAutoloadSubtitles},
        {"Movie", &CNControllerVisible},
        {"Movie", &CNVolumeSave},
        {"Movie", &CNHideOnDeactivate},
        {"Movie", &CNPauseOnDeactivate},
        {"Movie", &CNResumeMovies},
        {"Playlist", &CNPlaylistAutoPlay},
        {"Playlist", &CNPlaylistAutoNext},
        {"Playlist", &CNPlaylistAutoQuit},
        {"Subtitles", &CNDisplaySubtitles},
        {"Overlays", &CNDisplayFeedback},
        {"Overlays", &CNOSDStateSave},
        {"Advanced", &CNEnableTrace},
        {"Updates", &CNNewVersionShouldCheck},
        {"Updates", &CNNewVersionShouldCheckBeta},
    };
    defaults()->setBool(true, CNNewVersionShouldCheck);
    open();
    for (const auto& [tab, key] : rows) {
        showTab(QString::fromLatin1(tab));
        // The check box of `key` is the one whose click changes it.
        const bool before = defaults()->boolForKey(*key);
        bool found = false;
        for (QCheckBox* box : prefs->tabs()->currentWidget()->findChildren<QCheckBox*>()) {
            if (!box->isEnabled()) continue;
            posted.clear();
            click(box);
            if (posted == QStringList{*key}) {
                found = true;
                EXPECT_NE(defaults()->boolForKey(*key), before) << key->toStdString();
                EXPECT_EQ(box->isChecked(), defaults()->boolForKey(*key)) << key->toStdString();
                click(box);
                EXPECT_EQ(defaults()->boolForKey(*key), before) << key->toStdString();
                break;
            }
            click(box);  // not this one: back as it was
        }
        EXPECT_TRUE(found) << key->toStdString();
    }
    gTracingEnabled = false;
}

TEST_F(PreferencesControllerTest, PopUpsAndCellsWriteTheirTags) {
    // The checking-period pop-up is disabled while this is off and would ignore the keys sent to
    // it.
    defaults()->setBool(true, CNNewVersionShouldCheck);
    open(QStringLiteral("Movie"));
    // Chooses by keyboard, which makes the combo box emit activated as it does for a user: Home,
    // then Down until the item with the tag is current. The number of steps is limited by the item
    // count, so a missing tag ends in the assertion and not in an endless loop. Items passed on
    // the way are chosen too and may announce the key themselves, so posted is only searched for
    // it.
    auto choose = [&](const char* tab, QComboBox* popUp, int tag, const QString& key) {
        showTab(QString::fromLatin1(tab));
        posted.clear();
        QTest::keyClick(popUp, Qt::Key_Home);
        for (int i = 0; i < popUp->count() && popUp->currentData().toInt() != tag; ++i)
            QTest::keyClick(popUp, Qt::Key_Down);
        ASSERT_EQ(popUp->currentData().toInt(), tag) << key.toStdString();
        EXPECT_EQ(defaults()->integerForKey(key), tag) << key.toStdString();
        EXPECT_TRUE(posted.contains(key)) << key.toStdString();
    };
    auto* movie = prefs->tabs()->widget(0);
    const QList<QComboBox*> moviePopUps = movie->findChildren<QComboBox*>();
    // The two pop-ups are told apart by their order among the tab's children, so the count is
    // checked before indexing. Adding a pop-up to this tab means revisiting the indices below.
    ASSERT_EQ(moviePopUps.size(), 2);
    choose("Movie", moviePopUps.at(0), 4, CNDefaultMovieSize);
    choose("Movie", moviePopUps.at(1), 3, CNMainWindowLayer);
    choose("Subtitles", prefs->subtitlesDefaultFPS(), 3, CNSubtitlesDefaultFPS);
    choose("Overlays", prefs->overlayTextFontSizeMin(), 16, CNOverlayTextFontSizeMin);
    choose("Updates", prefs->versionCheckPeriod(), 2, CNNewVersionCheckingPeriod);
    // The looping pop-up's index is its tag is the mode.
    QComboBox* loop = prefs->tabs()->widget(1)->findChildren<QComboBox*>().at(0);
    choose("Playlist", loop, 2, CNPlaylistDefaultLooping);
    EXPECT_EQ(loop->currentIndex(), 2);
    // The launch action's cells.
    showTab(QStringLiteral("Movie"));
    // The cells are clicked in child order, so the value left at the end is that of the last one,
    // 0.
    for (QAbstractButton* cell : movie->findChildren<QRadioButton*>()) {
        click(cell);
        EXPECT_TRUE(cell->isChecked());
        EXPECT_GE(defaults()->integerForKey(CNOnLaunchDefaultAction), 0);
    }
    EXPECT_EQ(defaults()->integerForKey(CNOnLaunchDefaultAction), 0);  // the last cell: do nothing
}

TEST_F(PreferencesControllerTest, TheJumpIntervalRefusesValuesOutsideItsLimits) {
    defaults()->setInteger(10, CNJumpInterval);
    open(QStringLiteral("Movie"));
    EXPECT_EQ(prefs->jumpInterval()->text(), QStringLiteral("10"));
    EXPECT_EQ(prefs->jumpIntervalStepper()->value(), 10);
    QLineEdit* field = prefs->jumpInterval();
    field->selectAll();
    QTest::keyClicks(field, QStringLiteral("25"));
    EXPECT_EQ(defaults()->integerForKey(CNJumpInterval), 25);
    EXPECT_EQ(prefs->jumpIntervalStepper()->value(), 25);
    field->selectAll();
    QTest::keyClicks(field, QStringLiteral("70"));
    EXPECT_EQ(defaults()->integerForKey(CNJumpInterval), 70);
    posted.clear();
    QTest::keyClick(field, Qt::Key_0);  // 700 lies above the limit: not written
    EXPECT_EQ(field->text(), QStringLiteral("700"));
    EXPECT_EQ(defaults()->integerForKey(CNJumpInterval), 70);
    EXPECT_TRUE(posted.isEmpty());
    QTest::keyClick(field, Qt::Key_Return);  // left so: the stored value comes back
    EXPECT_EQ(field->text(), QStringLiteral("70"));
    EXPECT_EQ(defaults()->integerForKey(CNJumpInterval), 70);
    EXPECT_TRUE(posted.isEmpty());
    QTest::keyClick(prefs->jumpIntervalStepper(), Qt::Key_Up);
    EXPECT_EQ(field->text(), QStringLiteral("71"));
    EXPECT_EQ(defaults()->integerForKey(CNJumpInterval), 71);
    EXPECT_EQ(posted, QStringList{CNJumpInterval});
}

TEST_F(PreferencesControllerTest, OpeningWritesNothingAndTheJumpFieldCanBeEmptiedWhileTyping) {
    // A stored value outside the field's range stays as it is when the window opens.
    defaults()->setInteger(900, CNJumpInterval);
    open(QStringLiteral("Movie"));
    EXPECT_EQ(prefs->jumpInterval()->text(), QStringLiteral("900"));
    EXPECT_EQ(defaults()->integerForKey(CNJumpInterval), 900);
    EXPECT_TRUE(posted.isEmpty()) << posted.join(u',').toStdString();
    // Emptied, then typed anew: the new number, not one glued to a value put back.
    defaults()->setInteger(1, CNJumpInterval);
    prefs->syncWithDefaults();
    QLineEdit* field = prefs->jumpInterval();
    field->setFocus();
    field->end(false);
    QTest::keyClick(field, Qt::Key_Backspace);
    EXPECT_EQ(field->text(), QString());
    EXPECT_EQ(defaults()->integerForKey(CNJumpInterval), 1);
    QTest::keyClicks(field, QStringLiteral("30"));
    EXPECT_EQ(field->text(), QStringLiteral("30"));
    EXPECT_EQ(defaults()->integerForKey(CNJumpInterval), 30);
}

TEST_F(PreferencesControllerTest, FeedbackOffDisablesItsStyleEditorAndSubtitlesOffTheirGroup) {
    defaults()->setBool(true, CNDisplayFeedback);
    defaults()->setBool(true, CNDisplaySubtitles);
    open(QStringLiteral("Overlays"));
    CNOverlayStyleController* feedback = prefs->feedbackStyleController();
    EXPECT_TRUE(feedback->textFontSizeMenu()->isEnabled());
    click(prefs->feedbackShow());
    EXPECT_FALSE(defaults()->boolForKey(CNDisplayFeedback));
    EXPECT_FALSE(feedback->textFontSizeMenu()->isEnabled());
    // The button belonging to the style editor is disabled along with the editor's own controls.
    EXPECT_FALSE(prefs->styleButton(feedback)->isEnabled());
    showTab(QStringLiteral("Subtitles"));
    click(prefs->subtitlesShow());
    EXPECT_FALSE(prefs->subtitlesEncodingPopUp()->isEnabled());
    EXPECT_FALSE(prefs->subtitlesDefaultFPS()->isEnabled());
    EXPECT_FALSE(prefs->subtitlesStyleController()->textColorWell()->isEnabled());
    // Reopened, the window shows the settings as they are.
    open(QStringLiteral("Overlays"));
    EXPECT_FALSE(prefs->feedbackShow()->isChecked());
    EXPECT_FALSE(feedback->textFontSizeMenu()->isEnabled());
}

TEST_F(PreferencesControllerTest, ShowPreferencesMakesTheWindowOnceAndReloadsItEachTime) {
    // This test uses the application controller's own preferences window, not the fixture's, so
    // open() is never called and posted holds everything announced since SetUp.
    CNAppController app;
    app.loadMainInterface(testing_support::headless());
    defaults()->setInteger(7, CNCursorAutohideDelay);
    app.showPreferences();
    CNPreferencesController* first = app.preferences();
    ASSERT_TRUE(first);
    EXPECT_TRUE(first->window()->isVisible());
    EXPECT_EQ(first->cursorHideDelay()->value(), 7);
    // Closed, changed elsewhere and shown again: the same window, showing the new value.
    first->window()->reject();
    EXPECT_FALSE(first->window()->isVisible());
    defaults()->setInteger(11, CNCursorAutohideDelay);
    app.showPreferences();
    // Pointer equality shows that closing only hid the window and that the second request did not
    // build another.
    EXPECT_EQ(app.preferences(), first);
    EXPECT_EQ(first->cursorHideDelay()->value(), 11);
    EXPECT_EQ(first->cursorHideDelayLabel()->text(), QStringLiteral("Never"));
    // Loading the window writes nothing.
    EXPECT_TRUE(posted.isEmpty());
    first->window()->reject();
}

TEST_F(PreferencesControllerTest, ThePopUpOffersAutomaticOnce) {
    const QString automatic = name(kCNAutomaticStringEncoding);
    auto offered = [&] {
        QStringList titles = prefs->encodingPopUpTitles();
        for (QAction* item : prefs->moreEncodingsMenu()->actions()) {
            if (item->isVisible()) titles << item->text();
        }
        return titles.count(automatic);
    };
    // The shipped list holds it: in the short list, not again under "More Encodings".
    open(QStringLiteral("Subtitles"));
    ASSERT_TRUE(prefs->encodingPopUpTitles().contains(automatic));
    EXPECT_EQ(offered(), 1);
    // A list without it: under "More Encodings", and chosen there it moves to the short list.
    defaults()->setInteger(5, CNSubtitlesEncodingsListSize);
    setEncodings(kFive, kCNUTF8StringEncoding);
    prefs.reset();
    open(QStringLiteral("Subtitles"));
    ASSERT_FALSE(prefs->encodingPopUpTitles().contains(automatic));
    EXPECT_EQ(offered(), 1);
    QAction* item = moreEncodingsItem(automatic);
    ASSERT_TRUE(item);
    item->trigger();
    EXPECT_EQ(defaults()->integerForKey(CNSubtitlesDefaultEncoding), kCNAutomaticStringEncoding);
    EXPECT_TRUE(prefs->encodingPopUpTitles().contains(automatic));
    EXPECT_EQ(offered(), 1);
    // Pushed out of the list again by another choice, it comes back under "More Encodings".
    for (uint32_t e : {kCNMacOSRomanStringEncoding, kCNASCIIStringEncoding, kCNUTF16BigEndianStringEncoding,
                       kCNUTF32StringEncoding, kCNWindowsCP1251StringEncoding}) {
        QAction* other = moreEncodingsItem(name(e));
        ASSERT_TRUE(other) << e;
        other->trigger();
    }
    ASSERT_FALSE(prefs->encodingPopUpTitles().contains(automatic));
    EXPECT_EQ(offered(), 1);
}

TEST_F(PreferencesControllerTest, TheNameOrderOptionsLieUnderSortedByName) {
    open(QStringLiteral("Playlist"));
    QAbstractButton* asOpened = prefs->playlistSort()->button(0);
    QAbstractButton* byName = prefs->playlistSort()->button(2);
    QAbstractButton* shuffled = prefs->playlistSort()->button(1);
    QWidget* group = byName->parentWidget();
    auto top = [&](QWidget* w) { return w->mapTo(group, QPoint(0, 0)); };
    EXPECT_LT(top(asOpened).y(), top(byName).y());
    QList<QWidget*> options{prefs->playlistSortNumerically()};
    for (QAbstractButton* cell : prefs->playlistSortOnlyFilenames()) options << cell;
    for (QWidget* option : options) {
        const std::string title = static_cast<QAbstractButton*>(option)->text().toStdString();
        EXPECT_GT(top(option).y(), top(byName).y()) << title;
        EXPECT_LT(top(option).y(), top(shuffled).y()) << title;
        EXPECT_GT(top(option).x(), top(byName).x()) << title;  // indented
    }
    EXPECT_EQ(top(shuffled).x(), top(byName).x());
}

TEST_F(PreferencesControllerTest, TheLoopingPopUpShowsTheModeInForceAndChangesItLive) {
    CNAppController app;
    app.loadMainInterface(testing_support::headless());
    defaults()->setInteger(CNPlaylistController::kLoopingOff, CNPlaylistDefaultLooping);
    app.playlist()->setLooping(CNPlaylistController::kLoopingAll);  // as a key or the saved state does
    app.showPreferences();
    CNPreferencesController* shown = app.preferences();
    ASSERT_TRUE(shown);
    QComboBox* loop = shown->playlistLooping();
    EXPECT_EQ(loop->currentData().toInt(), CNPlaylistController::kLoopingAll);
    // Changed elsewhere while the window is up, the pop-up follows.
    app.playlist()->setLooping(CNPlaylistController::kLoopingOne);
    EXPECT_EQ(loop->currentData().toInt(), CNPlaylistController::kLoopingOne);
    // Chosen in the pop-up, the mode takes effect at once and becomes the default.
    QTest::keyClick(loop, Qt::Key_Home);
    EXPECT_EQ(app.playlist()->looping(), CNPlaylistController::kLoopingOff);
    EXPECT_EQ(defaults()->integerForKey(CNPlaylistDefaultLooping), CNPlaylistController::kLoopingOff);
    QTest::keyClick(loop, Qt::Key_End);
    EXPECT_EQ(app.playlist()->looping(), CNPlaylistController::kLoopingAll);
    shown->window()->reject();
}
