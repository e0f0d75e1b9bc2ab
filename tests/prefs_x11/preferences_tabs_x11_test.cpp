// Each tab of the preferences window on a real X server: it shows its controls, each tab looks
// different, and its picture is kept under the build folder (build/screenshots/) for the docs.

#include "settings/keys.h"
#include "app/preferences_controller.h"
#include "settings/user_defaults.h"
#include "overlays/overlay_style_controller.h"

#include "support/test_support.h"

#include <QDialog>
#include <QDir>
#include <QGuiApplication>
#include <QImage>
#include <QPixmap>
#include <QTabWidget>
#include <QTest>

#include <gtest/gtest.h>

TEST(PreferencesTabsOnX, EachTabShowsItsOwnControls) {
    if (QGuiApplication::platformName() != QLatin1String("xcb")) GTEST_SKIP() << "needs an X server";
    platform::UserDefaults store{QString()};
    CNUserDefaults::resetForTesting(&store);
    {
        CNPreferencesController prefs;
        prefs.syncWithDefaults();
        QDialog* window = prefs.window();
        window->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(window->windowHandle(), 30000));
        const QString folder = QStringLiteral(CINELLE_BINARY_DIR "/screenshots");
        QDir().mkpath(folder);
        QList<QImage> shots;
        const QStringList names = {QStringLiteral("movie"),     QStringLiteral("playlist"),
                                   QStringLiteral("subtitles"), QStringLiteral("overlays"),
                                   QStringLiteral("advanced"),  QStringLiteral("updates")};
        ASSERT_EQ(prefs.tabs()->count(), names.size());
        for (int i = 0; i < prefs.tabs()->count(); ++i) {
            prefs.tabs()->setCurrentIndex(i);
            // The tab's layout requests are handled; the grab below draws the window itself.
            QCoreApplication::sendPostedEvents();
            EXPECT_FALSE(prefs.tabs()->currentWidget()->findChildren<QWidget*>().isEmpty()) << i;
            const QImage shot = window->grab().toImage();
            for (const QImage& other : shots) EXPECT_NE(shot, other) << names.at(i).toStdString();
            shots << shot;
            EXPECT_TRUE(shot.save(folder + QStringLiteral("/preferences-%1.png").arg(names.at(i))));
        }
        CNOverlayStyleController* editor = prefs.subtitlesStyleController();
        editor->syncWithModel();
        editor->window()->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(editor->window()->windowHandle(), 30000));
        QCoreApplication::sendPostedEvents();
        EXPECT_TRUE(editor->window()->grab().toImage().save(folder + QStringLiteral("/style-editor.png")));
    }
    CNUserDefaults::resetForTesting(nullptr);
}
