#include "platform/core/localization.h"

#include <QLocale>
#include <QRegularExpression>
#include <QTranslator>

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <iterator>
#include <optional>
#include <string>
#include <vector>

namespace {

TEST(Localization, FormatsFillPlaceholdersInOrderOrByNumber) {
    struct Case {
        const char* format;
        std::initializer_list<QString> arguments;
        const char* expected;
    };
    const Case cases[] = {
        {"Loop: %@", {QStringLiteral("All")}, "Loop: All"},
        {"%@ of %d", {QStringLiteral("3"), QStringLiteral("7")}, "3 of 7"},
        {"%2 before %1", {QStringLiteral("a"), QStringLiteral("b")}, "b before a"},
        {"100%% %@", {QStringLiteral("done")}, "100% done"},
        {"%@ and %@", {QStringLiteral("one")}, "one and %@"},
        {"%3 stays", {QStringLiteral("x")}, "%3 stays"},
        {"ends with %", {}, "ends with %"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(CNStringWithFormat(QString::fromUtf8(c.format), c.arguments), QString::fromUtf8(c.expected))
            << c.format;
    }
}

// The keys that are names get English sentences from the table built into the program; the
// sentences keep the placeholders the callers fill.
TEST(Localization, EnglishTableGivesTheNamedKeysTheirTexts) {
    QTranslator english;
    ASSERT_TRUE(english.load(QLocale(QLocale::English), QStringLiteral("cinelle"), QStringLiteral("_"),
                             QStringLiteral(":/translations")));
    for (const char* key :
         {"QTUnableToOpenFileError", "OpenFailedNotFound", "OpenFailedNoAnswer", "QTUnableToPlayFileError",
          "QTUnableToPlayFileReason", "NoPlayableMoviesInListMessage", "NoPlayableMoviesInListDetails"}) {
        const QString text = english.translate("Localizable", key);
        EXPECT_FALSE(text.isEmpty()) << key;
        EXPECT_NE(text, QString::fromLatin1(key));
    }
    const QString title = CNStringWithFormat(english.translate("Localizable", "QTUnableToOpenFileError"),
                                             {QStringLiteral("a.avi")});
    EXPECT_TRUE(title.contains(QStringLiteral("a.avi"))) << title.toStdString();
    // The reasons speak the viewer's words: no error numbers (the log keeps them).
    for (const char* key :
         {"OpenFailedNotFound", "OpenFailedNotReadable", "OpenFailedNotAMovie", "OpenFailedNoAnswer",
          "OpenFailedInvalidURL", "OpenFailedCannotPlay", "QTUnableToPlayFileReason"}) {
        const QString text = english.translate("Localizable", key);
        EXPECT_FALSE(text.contains(QRegularExpression(QStringLiteral("\\d")))) << key;
    }
}

// The variables the desktop tells a program its user's language by, as a case sets them for
// a player started afresh; put back as they were afterwards.
class LanguageEnvironment {
  public:
    static constexpr const char* kNames[] = {"LANGUAGE", "LC_ALL", "LC_MESSAGES", "LANG"};
    LanguageEnvironment() {
        for (const char* name : kNames) {
            const char* value = std::getenv(name);
            _saved.push_back(value ? std::optional<std::string>(value) : std::nullopt);
        }
    }
    ~LanguageEnvironment() {
        for (size_t i = 0; i < std::size(kNames); ++i)
            set(kNames[i], _saved[i] ? _saved[i]->c_str() : nullptr);
    }
    static void set(const char* name, const char* value) {
        if (value) {
            setenv(name, value, 1);
        } else {
            unsetenv(name);
        }
    }

  private:
    std::vector<std::optional<std::string>> _saved;
};

// A player starts with the user's languages of its environment: each case runs in a process of
// its own (the locale is read once per process), which installs the tables as the player does
// and reports the language and three texts: a feedback text, a key that is a name, and a key
// no table has.
TEST(Localization, TheDesktopsLanguagesChooseTheTable) {
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    struct Case {
        const char* language;  // LANGUAGE
        const char* lcAll;
        const char* lcMessages;
        const char* lang;
        const char* expected;  // a regular expression over the report
    };
    const Case cases[] = {
        {"fr", nullptr, nullptr, "fr_FR.UTF-8", "language=fr feedback=Film.+pause named=Impossible d'ouvrir"},
        {"de_AT:fr", nullptr, nullptr, "de_AT.UTF-8", "language=de feedback=Film: Pause named=.+kann nicht"},
        // No table for Portuguese: English, with the sentences of the keys that are names.
        {"pt_BR", nullptr, nullptr, "pt_BR.UTF-8",
         "language=en feedback=Movie: Pause named=.+ cannot be opened"},
        {"pt_BR:de", nullptr, nullptr, nullptr, "language=de feedback=Film: Pause"},
        {"en_GB:fr", nullptr, nullptr, nullptr, "language=en feedback=Movie: Pause"},
        {"C", nullptr, nullptr, "C", "language=en feedback=Movie: Pause named=.+ cannot be opened"},
        // Without LANGUAGE the locale of the messages speaks: LC_ALL, then LC_MESSAGES, then LANG.
        {nullptr, "fr_CA.UTF-8", "de_DE.UTF-8", "de_DE.UTF-8", "language=fr feedback=Film.+pause"},
        {nullptr, nullptr, "de_CH.UTF-8", "fr_FR.UTF-8", "language=de feedback=Film: Pause"},
        {nullptr, nullptr, nullptr, "fr_BE.UTF-8", "language=fr feedback=Film.+pause"},
        {nullptr, nullptr, nullptr, nullptr, "language=en feedback=Movie: Pause"},
    };
    for (const Case& c : cases) {
        const LanguageEnvironment restore;
        LanguageEnvironment::set("LANGUAGE", c.language);
        LanguageEnvironment::set("LC_ALL", c.lcAll);
        LanguageEnvironment::set("LC_MESSAGES", c.lcMessages);
        LanguageEnvironment::set("LANG", c.lang);
        EXPECT_EXIT(
            {
                platform::installTranslations();
                const QString report =
                    QStringLiteral("language=%1 feedback=%2 named=%3 missing=%4\n")
                        .arg(platform::translationLanguage(QLocale::system().uiLanguages()),
                             CNLocalizedString("Movie: Pause"), CNLocalizedString("QTUnableToOpenFileError"),
                             CNLocalizedString("A key no table has"));
                std::fputs(report.toUtf8().constData(), stderr);
                std::fflush(stderr);
                std::_Exit(report.contains(QLatin1String("missing=A key no table has")) ? 0 : 1);
            },
            ::testing::ExitedWithCode(0), c.expected)
            << "LANGUAGE=" << (c.language ? c.language : "(unset)")
            << " LC_ALL=" << (c.lcAll ? c.lcAll : "(unset)")
            << " LC_MESSAGES=" << (c.lcMessages ? c.lcMessages : "(unset)")
            << " LANG=" << (c.lang ? c.lang : "(unset)");
    }
}

// The choice itself, over the lists Qt makes of those variables.
TEST(Localization, TheFirstLanguageWithATableWins) {
    struct Case {
        QStringList languages;
        const char* expected;
    };
    const Case cases[] = {
        {{QStringLiteral("fr-FR"), QStringLiteral("fr")}, "fr"},
        {{QStringLiteral("de-AT"), QStringLiteral("de"), QStringLiteral("fr")}, "de"},
        {{QStringLiteral("pt-BR"), QStringLiteral("pt")}, "en"},
        {{QStringLiteral("pt-BR"), QStringLiteral("fr-CA")}, "fr"},
        {{QStringLiteral("en-US"), QStringLiteral("fr")}, "en"},
        {{QStringLiteral("C"), QStringLiteral("de")}, "de"},
        {{QStringLiteral("xx-YY"), QStringLiteral("de")}, "de"},
        {{}, "en"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(platform::translationLanguage(c.languages), QLatin1String(c.expected))
            << qPrintable(c.languages.join(u','));
    }
}

}  // namespace
