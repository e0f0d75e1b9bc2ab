// The help window's page: in the language the desktop asks for, naming the settings file where
// the player keeps it, and with the same key list in every language.

#include "app/help_page.h"

#include "platform/core/defaults_store.h"
#include "platform/core/localization.h"

#include <QFile>
#include <QRegularExpression>
#include <QTextDocument>

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>

namespace {

// The page's text as the help window shows it.
QString shownText(const QString& html) {
    QTextDocument document;
    document.setHtml(html);
    return document.toPlainText().simplified();
}

// The number of key rows in each section of the page `path`.
QList<int> rowsPerSection(const QString& path) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) return {};
    QList<int> rows;
    for (const QString& section : QString::fromUtf8(file.readAll()).split(QStringLiteral("<h3>")))
        rows << static_cast<int>(section.count(QLatin1String("<tr>")));
    return rows;
}

}  // namespace

// Each case runs in a process of its own, the locale being read once per process; it reports
// the text the page shows. The settings folder is read when the page is made.
TEST(HelpPage, SpeaksTheDesktopsLanguageAndNamesTheSettingsFile) {
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    struct Case {
        const char* language;    // LANGUAGE
        const char* configHome;  // XDG_CONFIG_HOME; none: under HOME
        const char* expected;    // a regular expression over the text
    };
    const Case cases[] = {
        {"fr", "/tmp/Mes films & <réglages>",
         "^Cinelle Cinelle lit les films .+ Vos réglages sont conservés dans "
         "/tmp/Mes films & <réglages>/cinelle/org\\.cinelle\\.player\\.plist\\.\n"},
        {"de_AT", nullptr,
         "^Cinelle Cinelle spielt Filme .+ Ihre Einstellungen werden in "
         "/tmp/Heim von Anna/\\.config/cinelle/org\\.cinelle\\.player\\.plist gespeichert\\.\n"},
        {"en", "/srv/cfg",
         "^Cinelle Cinelle plays movies .+ Your settings are kept in "
         "/srv/cfg/cinelle/org\\.cinelle\\.player\\.plist\\.\n"},
        // No page of its own: English. A folder that is not absolute is not one the player uses.
        {"pt_BR", "relative/cfg", "^Cinelle Cinelle plays movies .+ kept in /tmp/Heim von Anna/\\.config/"},
    };
    const QByteArray language = qgetenv("LANGUAGE");
    for (const Case& c : cases) {
        // Read by the process the case runs in, as it starts.
        setenv("LANGUAGE", c.language, 1);
        EXPECT_EXIT(
            {
                setenv("HOME", "/tmp/Heim von Anna", 1);
                if (c.configHome) {
                    setenv("XDG_CONFIG_HOME", c.configHome, 1);
                } else {
                    unsetenv("XDG_CONFIG_HOME");
                }
                platform::installTranslations();
                const QString text = shownText(CNHelpPageHTML(platform::UserDefaults::defaultFilePath()));
                std::fprintf(stderr, "%s\n", text.toUtf8().constData());
                std::fflush(stderr);
                std::_Exit(text.contains(QLatin1String("@SETTINGS_FILE@")) ? 1 : 0);
            },
            ::testing::ExitedWithCode(0), c.expected)
            << "LANGUAGE=" << c.language;
    }
    if (language.isNull()) {
        unsetenv("LANGUAGE");
    } else {
        setenv("LANGUAGE", language.constData(), 1);
    }
}

// A key added to the English page and not to a translation would be missing in that language.
TEST(HelpPage, EveryTranslationListsTheKeysOfTheEnglishPage) {
    const QList<int> english = rowsPerSection(QStringLiteral(":/help.html"));
    ASSERT_GT(english.size(), 3);
    for (const char* language : {"fr", "de"}) {
        const QString page = QStringLiteral(":/help_%1.html").arg(QLatin1String(language));
        EXPECT_EQ(rowsPerSection(page), english) << qPrintable(page);
    }
}
