// The panels on screen (offscreen here): the Open panel starts in the folder it is given, and a
// quit requested while alerts or dialogs are open closes them as cancelled, lets their openers
// unwind, and only then asks the delegate; meanwhile no new panel opens.

#include "platform/window/panels.h"
#include "platform/core/application.h"

#include "support/test_support.h"

#include <QApplication>
#include <QDir>
#include <QFileDialog>
#include <QMessageBox>
#include <QTemporaryDir>
#include <QTimer>

#include <gtest/gtest.h>

using platform::Application;
using platform::DialogPanels;

namespace {

// Runs `fn` on the next pass of the event loop, which is the open dialog's own loop.
void whileOpen(std::function<void()> fn) {
    QTimer::singleShot(0, qApp, std::move(fn));
}

struct QuitFixture {
    testing_support::RefusingDelegate delegate;  // counts the quit requests and refuses them
    QStringList events;

    QuitFixture() {
        Application::shared()->setDelegate(&delegate);
        delegate.onQuit = [this] { events << QStringLiteral("asked to quit"); };
    }
    ~QuitFixture() { Application::shared()->setDelegate(nullptr); }
};

}  // namespace

TEST(Panels, TheOpenPanelStartsInTheGivenFolder) {
    QTemporaryDir dir;
    const QString folder = QDir(dir.path()).absoluteFilePath(QStringLiteral("movies"));
    ASSERT_TRUE(QDir().mkpath(folder));
    struct Case {
        QString given;
        QString shown;  // empty: whatever the dialog chooses
    } cases[] = {{folder, folder}, {dir.filePath(QStringLiteral("gone")), QString()}};
    for (const Case& c : cases) {
        QString shown;
        whileOpen([&] {
            auto* dialog = qobject_cast<QFileDialog*>(QApplication::activeModalWidget());
            ASSERT_TRUE(dialog);
            shown = dialog->directory().absolutePath();
            dialog->reject();
        });
        DialogPanels panels;
        QStringList paths;
        EXPECT_EQ(panels.runOpenPanel(c.given, {QStringLiteral("mp4")}, &paths), 0);
        if (!c.shown.isEmpty()) {
            EXPECT_EQ(shown, c.shown);
        } else {
            EXPECT_FALSE(shown.isEmpty());
            EXPECT_NE(shown, c.given);
        }
    }
}

TEST(Panels, AQuitClosesTheOpenAlertsAsCancelledBeforeItIsCarriedOut) {
    struct Case {
        const char* alternate;
        const char* other;
        int cancelled;
    } cases[] = {{"Cancel", "", 0}, {"", "Cancel", -1}, {"", "", 1}};
    for (const Case& c : cases) {
        QuitFixture f;
        DialogPanels panels;
        whileOpen([&] {
            EXPECT_EQ(Application::shared()->modalSessionCount(), 1);
            Application::shared()->terminate();
            f.events << QStringLiteral("quit requested");
        });
        const int answer = panels.runAlertPanel(QStringLiteral("Title"), QStringLiteral("Message"),
                                                QStringLiteral("Continue"), QLatin1String(c.alternate),
                                                QLatin1String(c.other));
        f.events << QStringLiteral("alert returned");
        EXPECT_EQ(answer, c.cancelled) << c.alternate << c.other;
        EXPECT_TRUE(Application::shared()->isQuitting());
        // While the quit waits, no panel opens: each answers at once as cancelled.
        EXPECT_EQ(panels.runAlertPanel(QStringLiteral("Again"), QString(), QStringLiteral("Open..."),
                                       QStringLiteral("Cancel"), QString()),
                  0);
        QStringList paths;
        EXPECT_EQ(panels.runOpenPanel(QString(), {}, &paths), 0);
        f.events << QStringLiteral("opener unwound");
        ASSERT_TRUE(testing_support::waitUntil([&] { return f.delegate.asked == 1; },
                                               testing_support::kEventDeadline));
        EXPECT_EQ(f.events,
                  (QStringList{"quit requested", "alert returned", "opener unwound", "asked to quit"}));
        // The delegate refused: the application goes on, and panels open again.
        EXPECT_FALSE(Application::shared()->isQuitting());
        EXPECT_EQ(Application::shared()->modalSessionCount(), 0);
    }
}

TEST(Panels, NestedDialogsAllCloseInnermostFirst) {
    QuitFixture f;
    DialogPanels panels;
    QWidget window;
    int alert = 99;
    int openPanel = 99;
    // A window run application-modally (the help panel's way), the Open panel opened from a
    // timer while it is up, an alert opened from a timer inside that, and the quit inside all.
    whileOpen([&] {
        whileOpen([&] {
            whileOpen([&] {
                EXPECT_EQ(Application::shared()->modalSessionCount(), 3);
                Application::shared()->terminate();
            });
            alert = panels.runAlertPanel(QStringLiteral("Inner"), QString(), QStringLiteral("Continue"),
                                         QString(), QStringLiteral("Cancel"));
            f.events << QStringLiteral("alert returned");
        });
        QStringList paths;
        openPanel = panels.runOpenPanel(QString(), {}, &paths);
        f.events << QStringLiteral("open panel returned");
    });
    const int code = Application::shared()->runModalForWindow(&window);
    f.events << QStringLiteral("modal window returned");
    EXPECT_EQ(code, 0);
    EXPECT_EQ(openPanel, 0);
    EXPECT_EQ(alert, -1);
    ASSERT_TRUE(
        testing_support::waitUntil([&] { return f.delegate.asked == 1; }, testing_support::kEventDeadline));
    EXPECT_EQ(f.events, (QStringList{"alert returned", "open panel returned", "modal window returned",
                                     "asked to quit"}));
}
