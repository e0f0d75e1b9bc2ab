#include "platform/localization.h"

#include <QLocale>
#include <QTranslator>

#include <gtest/gtest.h>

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
         {"QTUnableToOpenFileError", "QTUnableToOpenFileDetails", "QTUnableToPlayFileError",
          "QTUnableToPlayFileDetails", "NoPlayableMoviesInListMessage", "NoPlayableMoviesInListDetails"}) {
        const QString text = english.translate("Localizable", key);
        EXPECT_FALSE(text.isEmpty()) << key;
        EXPECT_NE(text, QString::fromLatin1(key));
    }
    const QString title = CNStringWithFormat(english.translate("Localizable", "QTUnableToOpenFileError"),
                                             {QStringLiteral("a.avi")});
    EXPECT_TRUE(title.contains(QStringLiteral("a.avi"))) << title.toStdString();
    const QString details = CNStringWithFormat(english.translate("Localizable", "QTUnableToOpenFileDetails"),
                                               {QStringLiteral("-2048")});
    EXPECT_TRUE(details.contains(QStringLiteral("-2048"))) << details.toStdString();
}

}  // namespace
