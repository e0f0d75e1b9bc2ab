// The real player on the X server: F1 opens the help window, whose title names it once.

#include "support/player_process.h"
#include "support/test_support.h"

#include <QElapsedTimer>
#include <QMap>
#include <QProcess>
#include <QStandardPaths>

#include <gtest/gtest.h>

namespace {

// The output of xdotool with `arguments`, trimmed (empty when it fails).
QString xdotool(const QString& program, const QStringList& arguments) {
    QProcess process;
    process.start(program, arguments);
    if (!process.waitForFinished(5000) || process.exitCode() != 0) return QString();
    return QString::fromUtf8(process.readAllStandardOutput()).trimmed();
}

}  // namespace

TEST(HelpOnX, TheHelpWindowIsTitledCinelleHelp) {
    const QString missing = PlayerProcess::missingForWholePlayerTests();
    if (!missing.isEmpty()) GTEST_SKIP() << missing.toStdString();
    const QString tool = QStandardPaths::findExecutable(QStringLiteral("xdotool"));
    PlayerProcess player;
    ASSERT_TRUE(player.launch({testing_support::mediaPath(QStringLiteral("gop1s.mp4"))}));

    const QString pid = QString::number(player.pid());
    auto windowsNamed = [&](const QString& pattern) {
        return xdotool(tool, {QStringLiteral("search"), QStringLiteral("--pid"), pid,
                              QStringLiteral("--name"), pattern});
    };
    EXPECT_TRUE(
        testing_support::waitUntil([&] { return !windowsNamed(QStringLiteral("^Cinelle$")).isEmpty(); }, 30));
    // The names of the player's windows with "Help" in their names.
    QStringList helpNames;
    // The key may come before the window takes keys: it is typed again, once a second, until
    // the help is up.
    QElapsedTimer sinceKey;
    EXPECT_TRUE(testing_support::waitUntil(
        [&] {
            if (!sinceKey.isValid() || sinceKey.elapsed() > 1000) {
                xdotool(tool, {QStringLiteral("key"), QStringLiteral("F1")});
                sinceKey.start();
            }
            helpNames.clear();
            for (const QString& id : windowsNamed(QStringLiteral("Help")).split(u'\n', Qt::SkipEmptyParts)) {
                const QString name = xdotool(tool, {QStringLiteral("getwindowname"), id});
                if (name.contains(QLatin1String("Help"))) helpNames << name;
            }
            return !helpNames.isEmpty();
        },
        30));
    EXPECT_EQ(helpNames, QStringList{QStringLiteral("Cinelle Help")});
}

namespace {

struct HelpLanguage {
    const char* language;  // LANGUAGE
    const char* title;     // the help window's title
    const char* ocr;       // tesseract's language
    const char* opening;   // words of the page's first paragraph
    const char* settings;  // the words before the settings file's path
};

void PrintTo(const HelpLanguage& l, std::ostream* os) {
    *os << l.language;
}

// The frame of the window titled exactly `title`, or an empty one.
QRect windowFrame(const QString& title) {
    const QString tool = QStandardPaths::findExecutable(QStringLiteral("xdotool"));
    const QString id = xdotool(tool, {QStringLiteral("search"), QStringLiteral("--onlyvisible"),
                                      QStringLiteral("--name"), QLatin1Char('^') + title + QLatin1Char('$')})
                           .section(u'\n', 0, 0);
    if (id.isEmpty()) return {};
    QMap<QString, int> values;
    for (const QString& line :
         xdotool(tool, {QStringLiteral("getwindowgeometry"), QStringLiteral("--shell"), id}).split(u'\n'))
        values.insert(line.section(u'=', 0, 0), line.section(u'=', 1).toInt());
    return QRect(values.value(QStringLiteral("X")), values.value(QStringLiteral("Y")),
                 values.value(QStringLiteral("WIDTH")), values.value(QStringLiteral("HEIGHT")));
}

class HelpInTheDesktopsLanguage : public ::testing::TestWithParam<HelpLanguage> {};

}  // namespace

// The help window is written in the desktop's language and names the settings file the player
// really keeps (under XDG_CONFIG_HOME, a folder of the test's own here): its beginning is read
// as it opens, its end once End has scrolled there.
TEST_P(HelpInTheDesktopsLanguage, ShowsTheTranslatedPageAndTheRealSettingsFile) {
    const QString missing = PlayerProcess::missingForWholePlayerTests();
    if (!missing.isEmpty()) GTEST_SKIP() << missing.toStdString();
    const HelpLanguage& l = GetParam();
    const QString title = QString::fromUtf8(l.title);
    const QString ocr = QLatin1String(l.ocr);
    PlayerProcess player;
    player.setEnvironment(QStringLiteral("LANGUAGE"), QLatin1String(l.language));
    ASSERT_TRUE(player.start({testing_support::mediaPath(QStringLiteral("gop1s.mp4"))}));
    ASSERT_TRUE(player.typeInto(QStringLiteral("Cinelle"), QStringLiteral("F1"), 30));
    ASSERT_TRUE(player.waitForWindow(title, 30)) << qPrintable(player.log());

    // What is read, without spaces: tesseract may break a path at its slashes.
    auto readIn = [&](auto area) {
        QRect frame = windowFrame(title);
        if (frame.isEmpty()) return QString();
        return PlayerProcess::textIn(PlayerProcess::screenshot(), area(frame), ocr, 2);
    };
    QString read;
    EXPECT_TRUE(testing_support::waitUntil(
        [&] {
            read = readIn([](const QRect& f) { return QRect(f.x(), f.y(), f.width(), 160); });
            return read.contains(QString::fromUtf8(l.opening));
        },
        30))
        << "read \"" << qPrintable(read) << "\"";

    ASSERT_TRUE(player.typeInto(title, QStringLiteral("End"), 30));
    // The file's folder under the test's settings folder, where "~/.config" would be the default.
    const QString file = player.settingsPath().section(u'/', -3);
    ASSERT_EQ(file, QStringLiteral("config/cinelle/org.cinelle.player.plist"));
    EXPECT_TRUE(testing_support::waitUntil(
        [&] {
            read = readIn([](const QRect& f) { return QRect(f.x(), f.bottom() - 160, f.width(), 160); });
            const QString joined = QString(read).remove(u' ');
            return read.contains(QString::fromUtf8(l.settings)) && joined.contains(u'/' + file);
        },
        30))
        << "read \"" << qPrintable(read) << "\", expected " << l.settings << " ... /" << qPrintable(file);
}

INSTANTIATE_TEST_SUITE_P(
    Desktop, HelpInTheDesktopsLanguage,
    ::testing::Values(HelpLanguage{"fr", "Aide de Cinelle", "fra", "plein écran",
                                   "Vos réglages sont conservés"},
                      HelpLanguage{"de", "Cinelle-Hilfe", "deu", "im Vollbild", "Ihre Einstellungen werden"}),
    [](const ::testing::TestParamInfo<HelpLanguage>& p) { return std::string(p.param.language); });
