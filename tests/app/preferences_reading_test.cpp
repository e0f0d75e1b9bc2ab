// The preferences window reads every setting of its table into its control when it is shown:
// each pop-up, cell group, check box and the slider shows the stored value, what follows a
// switch is enabled as the stored value says, and loading announces nothing.

#include "app/preferences_controller.h"

#include "overlays/overlay_style_controller.h"
#include "platform/core/notification_center.h"
#include "settings/keys.h"
#include "settings/user_defaults.h"

#include <QAbstractButton>
#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QDialog>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QSlider>
#include <QTabWidget>

#include <gtest/gtest.h>

#include <memory>

namespace {

class PreferencesReadingTest : public ::testing::Test {
  protected:
    void SetUp() override {
        CNUserDefaults::resetForTesting(&_store);
        _observers.add(CNPreferencesChangedNotification,
                       [this](const platform::Notification& n) { posted << n.stringObject(); });
    }
    void TearDown() override {
        _observers.removeAll();
        prefs.reset();
        CNUserDefaults::resetForTesting(nullptr);
    }
    platform::UserDefaults* defaults() { return CNUserDefaults::standardUserDefaults(); }
    void open() {
        if (!prefs) prefs = std::make_unique<CNPreferencesController>();
        posted.clear();
        prefs->syncWithDefaults();
    }
    QComboBox* popUp(int tab, int index) const {
        return prefs->tabs()->widget(tab)->findChildren<QComboBox*>().at(index);
    }
    QAbstractButton* launchCell(int tag) const {
        for (QRadioButton* cell : prefs->tabs()->widget(0)->findChildren<QRadioButton*>()) {
            if (cell->group() && cell->group()->id(cell) == tag) return cell;
        }
        return nullptr;
    }

    platform::UserDefaults _store{QString()};
    std::unique_ptr<CNPreferencesController> prefs;
    QStringList posted;
    platform::Observers _observers;
};

TEST_F(PreferencesReadingTest, EveryControlShowsItsStoredSettingAndLoadingWritesNothing) {
    // Two sets of values, each unlike the other in every setting, so that a control that read
    // another key, or did not read at all, shows the wrong one in one of the rounds.
    struct Round {
        int size, layer, launch, arrangement, loop, fps, fontMin, delay, period;
        bool on;
    };
    const Round rounds[] = {
        {5, 1000, 2, 2, 1, 4, 16, 3, 3, true},
        {1, 0, 0, 1, 2, 2, 10, 11, 1, false},
    };
    for (const Round& r : rounds) {
        SCOPED_TRACE(r.on ? "first round" : "second round");
        defaults()->setInteger(r.size, CNDefaultMovieSize);
        defaults()->setInteger(r.layer, CNMainWindowLayer);
        defaults()->setInteger(r.launch, CNOnLaunchDefaultAction);
        defaults()->setInteger(r.arrangement, CNPlaylistDefaultArrangement);
        defaults()->setInteger(r.loop, CNPlaylistDefaultLooping);
        defaults()->setInteger(r.fps, CNSubtitlesDefaultFPS);
        defaults()->setInteger(r.fontMin, CNOverlayTextFontSizeMin);
        defaults()->setInteger(r.delay, CNCursorAutohideDelay);
        defaults()->setInteger(r.period, CNNewVersionCheckingPeriod);
        for (const QString* key :
             {&CNSortOnlyFilenames, &CNSortNumerically, &CNDisplaySubtitles, &CNDisplayFeedback,
              &CNNewVersionShouldCheck, &CNNewVersionShouldCheckBeta})
            defaults()->setBool(r.on, *key);
        open();

        EXPECT_EQ(popUp(0, 0)->currentData().toInt(), r.size);
        EXPECT_EQ(popUp(0, 1)->currentData().toInt(), r.layer);
        ASSERT_TRUE(launchCell(r.launch));
        EXPECT_TRUE(launchCell(r.launch)->isChecked());
        EXPECT_EQ(prefs->playlistSort()->checkedId(), r.arrangement);
        // Sorting by name (2) enables its options.
        EXPECT_EQ(prefs->playlistSortNumerically()->isEnabled(), r.arrangement == 2);
        EXPECT_EQ(prefs->playlistSortNumerically()->isChecked(), r.on);
        EXPECT_EQ(prefs->playlistSortOnlyFilenames().at(1)->isChecked(), r.on);
        EXPECT_EQ(prefs->playlistSortOnlyFilenames().at(0)->isChecked(), !r.on);
        EXPECT_EQ(popUp(1, 0)->currentData().toInt(), r.loop);
        EXPECT_EQ(prefs->subtitlesDefaultFPS()->currentData().toInt(), r.fps);
        EXPECT_EQ(prefs->subtitlesShow()->isChecked(), r.on);
        EXPECT_EQ(prefs->subtitlesDefaultFPS()->isEnabled(), r.on);
        EXPECT_EQ(prefs->overlayTextFontSizeMin()->currentData().toInt(), r.fontMin);
        EXPECT_EQ(prefs->feedbackShow()->isChecked(), r.on);
        EXPECT_EQ(prefs->styleButton(prefs->feedbackStyleController())->isEnabled(), r.on);
        EXPECT_EQ(prefs->cursorHideDelay()->value(), r.delay);
        EXPECT_EQ(prefs->cursorHideDelayLabel()->text(),
                  r.delay > 10 ? QStringLiteral("Never") : QStringLiteral("%1 sec.").arg(r.delay));
        EXPECT_EQ(prefs->versionCheck()->isChecked(), r.on);
        EXPECT_EQ(prefs->versionCheckPeriod()->isEnabled(), r.on);
        EXPECT_EQ(prefs->versionCheckPeriod()->currentData().toInt(), r.period);
        EXPECT_EQ(prefs->versionCheckBeta()->isChecked(), r.on);
        EXPECT_TRUE(posted.isEmpty()) << posted.join(u' ').toStdString();
    }
}

}  // namespace
