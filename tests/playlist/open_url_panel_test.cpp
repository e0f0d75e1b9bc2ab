// The Open URL panel driven through its widgets: text typed into the entry, buttons clicked
// while the panel runs modally, and what it remembers in the settings.

#include "playlist/open_url_panel.h"
#include "app/app_controller.h"
#include "platform/core/run_loop.h"
#include "settings/keys.h"
#include "settings/user_defaults.h"

#include "support/fake_panels.h"
#include "support/recording_playlist.h"
#include "support/test_support.h"

#include <QComboBox>
#include <QDialog>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

#include <functional>

namespace {

// Names under .invalid are reserved and never resolve, so no address used here can lead to a real
// server.
const QString kA = QStringLiteral("http://movies.invalid/a.mp4");
const QString kB = QStringLiteral("http://movies.invalid/b.mp4");
const QString kC = QStringLiteral("http://movies.invalid/c.mp4");
const QString kD = QStringLiteral("http://movies.invalid/d.mp4");

class OpenURLPanelTest : public ::testing::Test {
  protected:
    void SetUp() override {
        CNUserDefaults::resetForTesting(&_store);
        // A limit of three lets a fourth address push out the oldest one.
        defaults()->setInteger(3, CNOpenURLRecentListSSize);
    }
    void TearDown() override {
        // The panel goes while the test's settings are still installed, so nothing it does on the
        // way out can reach other settings.
        _panel.reset();
        CNUserDefaults::resetForTesting(nullptr);
    }
    platform::UserDefaults* defaults() { return CNUserDefaults::standardUserDefaults(); }
    // Made on first use, so a test can store settings before the panel reads them. After
    // `_panel.reset()` the next call builds a new one, which stands for another run of the player.
    CNOpenURLPanel& panel() {
        if (!_panel) _panel = std::make_unique<CNOpenURLPanel>();
        return *_panel;
    }
    // Runs the form of `type`; `act` works its widgets once it is up and ends the run.
    int run(int32_t type, const std::function<void(CNOpenURLPanel&)>& act) {
        bool acted = false;
        QTimer::singleShot(0, [&] {
            acted = true;
            QDialog* form = panel().panel();
            EXPECT_TRUE(form && form->isVisible());
            act(panel());
            // A run the actions did not end ends here, so that a failure cannot hang the test.
            if (form && form->isVisible()) {
                ADD_FAILURE() << "the panel is still up";
                panel().doOpenURL(CNOpenURLPanel::kCancelTag);
            }
        });
        const int result = panel().runModalWithType(type);
        // Catches a run that returned before its actions had a turn, in which case the checks
        // inside `act` would have been skipped unnoticed.
        EXPECT_TRUE(acted);
        return result;
    }
    static void typeLine(CNOpenURLPanel& p, const QString& text) {
        // The entry keeps its text from one run to the next, so without clearing it the new
        // address would be joined to the old one.
        p.urlCombo()->lineEdit()->clear();
        QTest::keyClicks(p.urlCombo()->lineEdit(), text);
    }
    static void click(QPushButton* button) { QTest::mouseClick(button, Qt::LeftButton); }
    QStringList recentList() {
        QStringList out;
        for (const QVariant& v : defaults()->arrayForKey(CNOpenURLRecentListS)) out << v.toString();
        return out;
    }
    // Read from the widget and not from the settings, so a test can tell whether the two lists
    // agree.
    QStringList comboEntries() {
        QStringList out;
        for (int i = 0; i < panel().urlCombo()->count(); ++i) out << panel().urlCombo()->itemText(i);
        return out;
    }

    platform::UserDefaults _store{QString()};
    std::unique_ptr<CNOpenURLPanel> _panel;
};

}  // namespace

TEST_F(OpenURLPanelTest, TheRecentListKeepsTheNewestEntriesMostRecentLast) {
    defaults()->setObject(QStringList{kA, kB, kC}, CNOpenURLRecentListS);
    struct Step {
        QString opened;
        QStringList list;
    } steps[] = {
        {kD, {kB, kC, kD}},  // the oldest goes
        {kB, {kC, kD, kB}},  // an entry opened again moves to the end
        {kB, {kC, kD, kB}},  // twice in a row: still one entry
    };
    // The steps share one panel and one list, so each starts from the result of the step before.
    // The first one would make four entries, A B C D, and is cut to B C D.
    for (const Step& step : steps) {
        SCOPED_TRACE(step.opened.toStdString());
        const int result = run(CNOpenURLPanel::kSingleLine, [&](CNOpenURLPanel& p) {
            typeLine(p, step.opened);
            click(p.btnOkS());
        });
        EXPECT_EQ(result, CNOpenURLPanel::kOkTag);
        // The addresses can still be read after the form has closed, which is when a caller needs
        // them.
        EXPECT_EQ(panel().urls(), QList<QUrl>{QUrl(step.opened)});
        EXPECT_EQ(recentList(), step.list);
        // The combo box has to follow the stored list at once, without a new panel being made.
        EXPECT_EQ(comboEntries(), step.list);
        EXPECT_EQ(panel().urlCombo()->currentText(), step.opened);  // the entry keeps its text
    }
}

TEST_F(OpenURLPanelTest, CancelKeepsTheTextsAndLeavesTheRecentListAlone) {
    defaults()->setObject(QStringList{kA, kB}, CNOpenURLRecentListS);
    // Single line: typed, then cancelled (the button, then Escape).
    for (int how = 0; how < 2; ++how) {
        const int result = run(CNOpenURLPanel::kSingleLine, [&](CNOpenURLPanel& p) {
            typeLine(p, kD);
            if (how == 0) {
                click(p.btnCancelS());
            } else {
                QTest::keyClick(p.urlCombo()->lineEdit(), Qt::Key_Escape);
            }
        });
        EXPECT_EQ(result, CNOpenURLPanel::kCancelTag) << how;
        EXPECT_EQ(recentList(), (QStringList{kA, kB})) << how;
    }

    // Multi-line: the text is remembered although the panel was cancelled, and a new panel
    // (the next run of the player) starts with it.
    const QString text = kC + QStringLiteral("\n") + kD;
    const int result = run(CNOpenURLPanel::kMultiLine, [&](CNOpenURLPanel& p) {
        p.urlText()->clear();
        QTest::keyClicks(p.urlText(), kC);
        // Return puts a line break into the text, so what is typed here equals `text` with its
        // newline.
        QTest::keyClick(p.urlText(), Qt::Key_Return);
        QTest::keyClicks(p.urlText(), kD);
        QTest::keyClick(p.urlText(), Qt::Key_Escape);
    });
    EXPECT_EQ(result, CNOpenURLPanel::kCancelTag);
    EXPECT_EQ(defaults()->stringForKey(CNOpenURLRecentListM), text);
    _panel.reset();
    // Builds the forms without running them, so the remembered text can be examined before any
    // user action.
    panel().loadPanels();
    EXPECT_EQ(panel().urlText()->toPlainText(), text);
    EXPECT_EQ(comboEntries(), (QStringList{kA, kB}));
    // A QComboBox normally makes its first item current when it is filled. The entry must
    // nevertheless start empty, or OK would be enabled for an address nobody chose.
    EXPECT_TRUE(panel().urlCombo()->currentText().isEmpty());
}

TEST_F(OpenURLPanelTest, MultiLineTextWithAnEmptyLineGivesTwoURLs) {
    const int result = run(CNOpenURLPanel::kMultiLine, [&](CNOpenURLPanel& p) {
        QTest::keyClicks(p.urlText(), kA);
        QTest::keyClick(p.urlText(), Qt::Key_Return);  // a new line, not OK
        // The second Return in a row makes the empty line that the result has to leave out.
        QTest::keyClick(p.urlText(), Qt::Key_Return);
        QTest::keyClicks(p.urlText(), kB + QStringLiteral(" not a url"));
        QTest::keyClick(p.urlText(), Qt::Key_Return);
        QTest::keyClicks(p.urlText(), kC);
        QDialog* form = p.panel();
        EXPECT_TRUE(form && form->isVisible());
        click(p.btnOkM());
    });
    EXPECT_EQ(result, CNOpenURLPanel::kOkTag);
    // The strings keep all four lines, including the empty one and the one with spaces in it;
    // `urls` then drops these two and keeps A and C in order.
    EXPECT_EQ(panel().urlStrings().size(), 4);
    EXPECT_EQ(panel().urls(), (QList<QUrl>{QUrl(kA), QUrl(kC)}));
    // The text is remembered as typed, with the lines that gave no address, so it can be corrected
    // next time.
    EXPECT_EQ(defaults()->stringForKey(CNOpenURLRecentListM), panel().urlText()->toPlainText());
    EXPECT_TRUE(recentList().isEmpty());  // the single-line list is not the multi-line form's
}

TEST_F(OpenURLPanelTest, OKIsEnabledExactlyWhileTheEntryHoldsText) {
    defaults()->setObject(QStringList{kA, kB}, CNOpenURLRecentListS);
    run(CNOpenURLPanel::kSingleLine, [&](CNOpenURLPanel& p) {
        EXPECT_FALSE(p.btnOkS()->isEnabled());
        // A letter no recent entry starts with: the entry, which has the keys, completes
        // nothing.
        QTest::keyClicks(p.urlCombo()->lineEdit(), QStringLiteral("x"));
        EXPECT_TRUE(p.btnOkS()->isEnabled());
        QTest::keyClick(p.urlCombo()->lineEdit(), Qt::Key_Backspace);
        EXPECT_FALSE(p.btnOkS()->isEnabled());
        // Choosing a recent entry.
        QTest::keyClick(p.urlCombo(), Qt::Key_Down);
        EXPECT_EQ(p.urlCombo()->currentText(), kA);
        EXPECT_TRUE(p.btnOkS()->isEnabled());
        click(p.btnOkS());
    });
    EXPECT_EQ(panel().urls(), QList<QUrl>{QUrl(kA)});
    EXPECT_EQ(recentList(), (QStringList{kB, kA}));

    run(CNOpenURLPanel::kMultiLine, [&](CNOpenURLPanel& p) {
        EXPECT_FALSE(p.btnOkM()->isEnabled());
        QTest::keyClicks(p.urlText(), QStringLiteral("x"));
        EXPECT_TRUE(p.btnOkM()->isEnabled());
        QTest::keyClick(p.urlText(), Qt::Key_Backspace);
        EXPECT_FALSE(p.btnOkM()->isEnabled());
        QTest::keyClick(p.urlText(), Qt::Key_Escape);
    });
}

TEST_F(OpenURLPanelTest, TheApplicationOpensWhatOKGives) {
    // With the manual clock, work that the application puts off waits for `runPending` below and
    // does not depend on real time.
    platform::RunLoop::setManualClock(true);
    struct Batch {
        QList<QUrl> urls;
        bool replace;
        bool start;
    };
    QList<Batch> batches;
    {
        CNAppController app(
            testing_support::recordingPlaylist([&](const QList<QUrl>& urls, bool replace, bool start) {
                batches.append({urls, replace, start});
            }));
        CNOpenURLPanel* shared = CNOpenURLPanel::openURLPanel();
        // Both calls must give the same object, since the test works the widgets of the panel that
        // the application runs.
        EXPECT_EQ(shared, CNOpenURLPanel::openURLPanel());
        // Cancel comes first: if it let the addresses through, they would show up as an additional
        // batch ahead of the one from OK.
        for (QPushButton* (CNOpenURLPanel::*button)() const :
             {&CNOpenURLPanel::btnCancelM, &CNOpenURLPanel::btnOkM}) {
            // Queued before `doOpenURL`, which does not return until the form is closed. The
            // captured loop variable is therefore still valid when the click happens.
            QTimer::singleShot(0, [&] {
                shared->urlText()->setPlainText(kA + QStringLiteral("\n\n") + kB);
                click((shared->*button)());
            });
            app.doOpenURL(CNOpenURLPanel::kMultiLine);
        }
        // Delivers the pending batches while `app` still exists; after the block there would be no
        // controller to hand them on.
        platform::RunLoop::runPending();
    }
    // Reset before the assertion, because a failed ASSERT leaves the test at once and later tests
    // would inherit the manual clock.
    platform::RunLoop::setManualClock(false);
    // Cancelled: nothing reached the playlist; OK: one replacing batch that plays.
    ASSERT_EQ(batches.size(), 1);
    // The blank line between the two addresses is dropped on the way, so the playlist receives two
    // URLs and not three.
    EXPECT_EQ(batches[0].urls, (QList<QUrl>{QUrl(kA), QUrl(kB)}));
    EXPECT_TRUE(batches[0].replace);
    EXPECT_TRUE(batches[0].start);
}

TEST_F(OpenURLPanelTest, TextThatIsNoURLIsSaidToBeSoAndSpacesAroundAURLDoNotCount) {
    platform::RunLoop::setManualClock(true);
    testing_support::FakePanels panels;
    testing_support::LogCapture log;
    QList<QList<QUrl>> batches;
    {
        CNAppController app(testing_support::recordingPlaylist(
                                [&](const QList<QUrl>& urls, bool, bool) { batches.append(urls); }),
                            &panels);
        CNOpenURLPanel* shared = CNOpenURLPanel::openURLPanel();
        QTimer::singleShot(0, [&] {
            shared->urlText()->setPlainText(QStringLiteral(" ") + kA + QStringLiteral(" \n\nnot a url\n") +
                                            QStringLiteral("http://movies.invalid/my typo.mp4\n") + kB);
            click(shared->btnOkM());
        });
        app.doOpenURL(CNOpenURLPanel::kMultiLine);
        platform::RunLoop::runPending();
    }
    platform::RunLoop::setManualClock(false);
    ASSERT_EQ(batches.size(), 1);
    EXPECT_EQ(batches[0], (QList<QUrl>{QUrl(kA), QUrl(kB)}));
    // One alert and one log line for each line that is no URL, in the viewer's words.
    EXPECT_EQ(panels.alertMessages(),
              (QStringList{QStringLiteral("OpenFailedInvalidURL"), QStringLiteral("OpenFailedInvalidURL")}));
    EXPECT_TRUE(log.contains(QStringLiteral("ERROR: CNAppController: Not a URL: not a url")));
    EXPECT_TRUE(
        log.contains(QStringLiteral("ERROR: CNAppController: Not a URL: http://movies.invalid/my typo.mp4")));
}
