#include "settings/overlay_style.h"
#include "settings/keys.h"
#include "settings/user_defaults.h"

#include "support/test_support.h"

#include <QDateTime>
#include <QLocale>

#include <gtest/gtest.h>

#include <clocale>
#include <functional>
#include <string>

namespace {

class OverlayStyleTest : public ::testing::Test {
  protected:
    void SetUp() override {
        CNUserDefaults::resetForTesting(&_store);
        defaults()->setBool(false, CNEnableTrace);
    }
    void TearDown() override { CNUserDefaults::resetForTesting(nullptr); }
    platform::UserDefaults* defaults() { return CNUserDefaults::standardUserDefaults(); }

    // Registers a style record `name` next to the shipped ones.
    void registerStyle(const QString& name, const QVariantMap& record) {
        QVariantMap styles = defaults()->dictionaryForKey(CNOverlayDefaultStyles);
        styles.insert(name, record);
        _store.registerDefaults({{CNOverlayDefaultStyles, styles}});
    }

    platform::UserDefaults _store{QString()};
};

std::string str(const QString& s) {
    return s.toStdString();
}

}  // namespace

TEST_F(OverlayStyleTest, EveryStyleKeyNamesARecordWithAllAttributes) {
    const QStringList attributes = {
        CNStyleTextColor,         CNStyleTextFontName,        CNStyleTextFontSize,
        CNStyleShadowOn,          CNStyleShadowColor,         CNStyleShadowRadius,
        CNStyleShadowOffset,      CNStyleBackgroundOn,        CNStyleBackgroundColor,
        CNStyleBackgroundRounded, CNStyleBackgroundRadius,    CNStyleFrameOn,
        CNStyleFrameWidth,        CNStyleAlignment,           CNStyleFadingInInterval,
        CNStyleFadingOutInterval, CNStyleFadingDelayInterval, CNStyleMinAlpha,
        CNStyleMaxAlpha};
    const QVariantMap registered = defaults()->dictionaryForKey(CNOverlayDefaultStyles);
    for (const QString& key : {CNDefaultOverlayStyle, CNFeedbackOverlayStyle, CNOSDOverlayStyle,
                               CNSubtitlesOverlayStyle, CNVobSubOverlayStyle, CNFullscreenOverlayStyle}) {
        auto style = CNOverlayStyleDefaults::overlayStyleDefaultsWithKey(key);
        ASSERT_TRUE(style) << str(key);
        const QVariantMap record = registered.value(style->key()).toMap();
        for (const QString& attribute : attributes)
            EXPECT_TRUE(record.contains(attribute)) << str(key) << " lacks " << str(attribute);
        // Legible text and quick fades: light text, a translucent background, a fade-in shorter
        // than the fade-out.
        if (key != CNFullscreenOverlayStyle && key != CNVobSubOverlayStyle) {
            EXPECT_GT(style->textColor().lightnessF(), 0.8f) << str(key);
            EXPECT_LT(style->backgroundColor().alphaF(), 1.0f) << str(key);
        }
        EXPECT_LE(style->fadingInInterval(), style->fadingOutInterval()) << str(key);
    }
    auto feedback = CNOverlayStyleDefaults::overlayStyleDefaultsWithKey(CNFeedbackOverlayStyle);
    EXPECT_NEAR(feedback->fadingInInterval(), 0.2, 1e-6);
    EXPECT_NEAR(feedback->fadingOutInterval(), 0.5, 1e-6);
    EXPECT_NEAR(feedback->fadingDelayInterval(), 1.5, 1e-6);
}

TEST_F(OverlayStyleTest, UserEditsLieOverTheRegisteredRecord) {
    registerStyle(QStringLiteral("Test"), {{CNStyleMaxAlpha, 0.8}, {CNStyleTextFontSize, 20}});
    defaults()->setObject(QStringLiteral("Test"), CNOSDOverlayStyle);
    auto style = CNOverlayStyleDefaults::overlayStyleDefaultsWithKey(CNOSDOverlayStyle);
    ASSERT_TRUE(style);
    EXPECT_EQ(style->key(), QStringLiteral("Test"));
    EXPECT_FLOAT_EQ(style->maxAlpha(), 0.8f);

    defaults()->setObject(QVariantMap{{QStringLiteral("Test"), QVariantMap{{CNStyleMaxAlpha, 0.6}}}},
                          CNOverlayStyles);
    EXPECT_FLOAT_EQ(style->maxAlpha(), 0.6f);
    EXPECT_EQ(style->textFontSize(), 20);  // not edited: the registered value
    // Absent everywhere: the table's value.
    EXPECT_FALSE(style->textColor().isValid());
    EXPECT_EQ(style->shadowOffset(), QSizeF(0, 0));
    EXPECT_FALSE(style->frameOn());
}

TEST_F(OverlayStyleTest, WritingCreatesTheUsersRecordAndLeavesTheRegisteredOne) {
    ASSERT_FALSE(defaults()->dictionaryForKey(CNOverlayStyles).contains(QStringLiteral("OSD")));
    auto style = CNOverlayStyleDefaults::overlayStyleDefaultsWithKey(CNOSDOverlayStyle);
    style->setTextColor(QColor::fromRgbF(1, 0, 0, 1));
    const QVariantMap styles = defaults()->dictionaryForKey(CNOverlayStyles);
    ASSERT_EQ(styles.size(), 1);
    EXPECT_EQ(styles.value(QStringLiteral("OSD")).toMap(),
              (QVariantMap{{CNStyleTextColor, QStringLiteral("1 0 0 1")}}));
    EXPECT_EQ(defaults()
                  ->dictionaryForKey(CNOverlayDefaultStyles)
                  .value(QStringLiteral("OSD"))
                  .toMap()
                  .value(CNStyleTextColor)
                  .toString(),
              QStringLiteral("1 1 1 1"));
    // A second attribute joins the same record.
    style->setFrameOn(true);
    EXPECT_EQ(defaults()->dictionaryForKey(CNOverlayStyles).value(QStringLiteral("OSD")).toMap().size(), 2);
}

TEST_F(OverlayStyleTest, StyleKeysNamingOneStyleShareItsAttributes) {
    defaults()->setObject(QStringLiteral("OSD"), CNFeedbackOverlayStyle);
    auto feedback = CNOverlayStyleDefaults::overlayStyleDefaultsWithKey(CNFeedbackOverlayStyle);
    auto osd = CNOverlayStyleDefaults::overlayStyleDefaultsWithKey(CNOSDOverlayStyle);
    feedback->setTextFontSize(41);
    EXPECT_EQ(osd->textFontSize(), 41);
}

TEST_F(OverlayStyleTest, UnknownKeysFallBackAndUnknownNamesGiveNone) {
    testing_support::LogCapture log;
    defaults()->setBool(true, CNEnableTrace);
    auto fallback =
        CNOverlayStyleDefaults::overlayStyleDefaultsWithKey(QStringLiteral("CNNoSuchOverlayStyle"));
    ASSERT_TRUE(fallback);
    EXPECT_EQ(fallback->key(), QStringLiteral("Default"));
    EXPECT_TRUE(log.contains(QStringLiteral(
        "WARNING: CNOverlayStyleDefaults: No default settings found for key: CNNoSuchOverlayStyle.")));

    defaults()->setObject(QStringLiteral("Vanished"), CNOSDOverlayStyle);
    EXPECT_FALSE(CNOverlayStyleDefaults::overlayStyleDefaultsWithKey(CNOSDOverlayStyle));
    EXPECT_TRUE(
        log.contains(QStringLiteral("ERROR: CNOverlayStyleDefaults: No defaults found for key: Vanished.")));
}

TEST_F(OverlayStyleTest, NumbersStoredAsStringsAreConverted) {
    registerStyle(QStringLiteral("Strings"), {{CNStyleTextFontSize, QStringLiteral(" 18pt")},
                                              {CNStyleBackgroundOn, QStringLiteral("YES")},
                                              {CNStyleFrameOn, QStringLiteral("0.5")},
                                              {CNStyleShadowOn, QStringLiteral("  -7")},
                                              {CNStyleMaxAlpha, QStringLiteral("0.75")}});
    defaults()->setObject(QStringLiteral("Strings"), CNOSDOverlayStyle);
    auto style = CNOverlayStyleDefaults::overlayStyleDefaultsWithKey(CNOSDOverlayStyle);
    EXPECT_EQ(style->textFontSize(), 18);
    EXPECT_TRUE(style->backgroundOn());
    EXPECT_FALSE(style->frameOn());  // "0.5" begins with 0: not a true value
    EXPECT_TRUE(style->shadowOn());
    EXPECT_FLOAT_EQ(style->maxAlpha(), 0.75f);
}

TEST_F(OverlayStyleTest, ValuesOfTheWrongTypeOrOutOfRangeGiveTheDefaultWithOneLogLine) {
    // The user's record of the style the feedback uses, edited by hand.
    auto style = CNOverlayStyleDefaults::overlayStyleDefaultsWithKey(CNFeedbackOverlayStyle);
    ASSERT_TRUE(style);
    const struct Case {
        const char* name;
        const QString& attribute;
        QVariant value;
        std::function<double(const CNOverlayStyleDefaults&)> read;
        bool taken;
    } cases[] = {
        {"MaxAlpha a word", CNStyleMaxAlpha, QStringLiteral("opaque"), &CNOverlayStyleDefaults::maxAlpha,
         false},
        {"MaxAlpha 0", CNStyleMaxAlpha, 0, &CNOverlayStyleDefaults::maxAlpha, false},
        {"MaxAlpha -5", CNStyleMaxAlpha, -5.0, &CNOverlayStyleDefaults::maxAlpha, false},
        {"MaxAlpha a list", CNStyleMaxAlpha, QVariantList{1}, &CNOverlayStyleDefaults::maxAlpha, false},
        {"MaxAlpha 0.5", CNStyleMaxAlpha, 0.5, &CNOverlayStyleDefaults::maxAlpha, true},
        {"MinAlpha 2", CNStyleMinAlpha, 2.0, &CNOverlayStyleDefaults::minAlpha, false},
        {"FadingInInterval 1e9", CNStyleFadingInInterval, 1e9, &CNOverlayStyleDefaults::fadingInInterval,
         false},
        {"FadingOutInterval NaN", CNStyleFadingOutInterval, QStringLiteral("nan"),
         &CNOverlayStyleDefaults::fadingOutInterval, false},
        {"FadingDelayInterval 3", CNStyleFadingDelayInterval, 3.0,
         &CNOverlayStyleDefaults::fadingDelayInterval, true},
        {"TextFontSize a date", CNStyleTextFontSize, QDateTime::currentDateTimeUtc(),
         [](const CNOverlayStyleDefaults& s) { return s.textFontSize(); }, false},
        {"TextFontSize 0", CNStyleTextFontSize, 0,
         [](const CNOverlayStyleDefaults& s) { return s.textFontSize(); }, false},
        {"ShadowRadius -1", CNStyleShadowRadius, -1.0, &CNOverlayStyleDefaults::shadowBlurRadius, false},
        {"FrameWidth 1e6", CNStyleFrameWidth, 1e6, &CNOverlayStyleDefaults::frameWidth, false},
        {"Alignment 7", CNStyleAlignment, 7, [](const CNOverlayStyleDefaults& s) { return s.alignment(); },
         false},
        {"Alignment 272", CNStyleAlignment, 272,
         [](const CNOverlayStyleDefaults& s) { return s.alignment(); }, true},
        {"ShadowOffset a word", CNStyleShadowOffset, QStringLiteral("left"),
         [](const CNOverlayStyleDefaults& s) { return s.shadowOffset().width(); }, false},
        {"TextColor a number", CNStyleTextColor, 5,
         [](const CNOverlayStyleDefaults& s) { return s.textColor().alphaF(); }, false},
        {"TextColor red", CNStyleTextColor, QStringLiteral("red"),
         [](const CNOverlayStyleDefaults& s) { return s.textColor().alphaF(); }, false},
        {"BackgroundOn a list", CNStyleBackgroundOn, QVariantList{},
         [](const CNOverlayStyleDefaults& s) { return s.backgroundOn() ? 1.0 : 0.0; }, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const double registered = c.read(*style);
        testing_support::LogCapture log;
        style->setObject(c.value, c.attribute);
        const double read = c.read(*style);
        const double again = c.read(*style);
        if (c.taken) {
            EXPECT_EQ(read, c.value.toDouble());
            EXPECT_TRUE(log.lines().isEmpty()) << str(log.lines().join(u'\n'));
        } else {
            EXPECT_EQ(read, registered);
            EXPECT_EQ(log.count(QStringLiteral("ERROR: CNOverlayStyleDefaults: the style \"") + style->key() +
                                QStringLiteral("\" has ") + c.attribute),
                      1)
                << str(log.lines().join(u'\n'));
            EXPECT_EQ(log.lines().size(), 1);
        }
        EXPECT_EQ(again, read);
        defaults()->removeObjectForKey(CNOverlayStyles);
    }
}

TEST_F(OverlayStyleTest, FadingIntervalsAreKeptInSinglePrecision) {
    auto style = CNOverlayStyleDefaults::overlayStyleDefaultsWithKey(CNOSDOverlayStyle);
    style->setFadingInInterval(0.3);
    EXPECT_EQ(style->objectForKey(CNStyleFadingInInterval).toDouble(), static_cast<double>(0.3f));
    EXPECT_EQ(style->fadingInInterval(), static_cast<double>(0.3f));
    EXPECT_NE(style->fadingInInterval(), 0.3);
}

TEST(OverlayTextForms, ColourStrings) {
    struct Case {
        const char* text;
        bool valid;
        double r, g, b, a;
    } cases[] = {
        {"", false, 0, 0, 0, 0},
        {"0.5", true, 0.5, 0, 0, 1},
        {"1 1 0", true, 1, 1, 0, 1},
        {"no number", true, 0, 0, 0, 1},
        {"0.25 0.5 x 0.5", true, 0.25, 0.5, 0, 1},
        {"  0.1\t0.2\n0.3 0.4 9", true, 0.1, 0.2, 0.3, 0.4},
        {"--1 1 1 1", true, 0, 0, 0, 1},
        {"2 -1 0.5 1", true, 1, 0, 0.5, 1},  // components outside 0..1 are held at the bounds
    };
    for (const Case& c : cases) {
        const QColor color = KTColorFromString(QString::fromLatin1(c.text));
        EXPECT_EQ(color.isValid(), c.valid) << c.text;
        if (!c.valid) continue;
        EXPECT_NEAR(color.redF(), c.r, 1e-4) << c.text;
        EXPECT_NEAR(color.greenF(), c.g, 1e-4) << c.text;
        EXPECT_NEAR(color.blueF(), c.b, 1e-4) << c.text;
        EXPECT_NEAR(color.alphaF(), c.a, 1e-4) << c.text;
    }
    EXPECT_TRUE(KTStringFromColor(QColor()).isNull());
    EXPECT_EQ(KTStringFromColor(Qt::white), QStringLiteral("1 1 1 1"));
    EXPECT_EQ(KTStringFromColor(QColor::fromRgbF(1, 0, 0, 1)), QStringLiteral("1 0 0 1"));
    EXPECT_EQ(KTStringFromColor(QColor::fromRgbF(1.0f / 3, 1.0f / 3, 1.0f / 3, 0.5f)),
              QStringLiteral("0.333333 0.333333 0.333333 0.5"));
    // What was read is written back as it was.
    for (const char* text : {"0 0 0 0.55", "0.8 0.35 0.05 1", "0.2 0.4 0.6 0.8", "0.123 0.5 0.999 0.001"})
        EXPECT_EQ(KTStringFromColor(KTColorFromString(QString::fromLatin1(text))), QString::fromLatin1(text));
}

TEST(OverlayTextForms, SizeStrings) {
    EXPECT_EQ(KTSizeFromString(QStringLiteral("3")), QSizeF(3, 0));
    EXPECT_EQ(KTSizeFromString(QString()), QSizeF(0, 0));
    EXPECT_EQ(KTSizeFromString(QStringLiteral("2 -3")), QSizeF(2, -3));
    EXPECT_EQ(KTSizeFromString(QStringLiteral("1.5e1 x")), QSizeF(15, 0));
    EXPECT_EQ(KTStringFromSize(QSizeF(2, -3)), QStringLiteral("2 -3"));
    EXPECT_EQ(KTStringFromSize(QSizeF(0.1234567, 1e7)), QStringLiteral("0.123457 1e+07"));
}

TEST(OverlayTextForms, FormsIgnoreAGermanLocale) {
    const std::string previous = std::setlocale(LC_ALL, nullptr);
    const bool german = std::setlocale(LC_ALL, "de_DE.UTF-8") != nullptr;
    QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany));
    const QString colour = KTStringFromColor(QColor::fromRgbF(0.5f, 0.25f, 1, 0.75f));
    const QSizeF size = KTSizeFromString(QStringLiteral("1.5 -2.25"));
    const QString sizeText = KTStringFromSize(QSizeF(1.5, -2.25));
    const QColor parsed = KTColorFromString(QStringLiteral("0.5 0.25 0 1"));
    char printed[16];
    std::snprintf(printed, sizeof printed, "%g", 0.5);
    QLocale::setDefault(QLocale::c());
    std::setlocale(LC_ALL, previous.c_str());
    std::setlocale(LC_NUMERIC, "C");

    if (german) {
        EXPECT_STREQ(printed, "0,5");  // the locale really was German
    }
    EXPECT_EQ(colour, QStringLiteral("0.5 0.25 1 0.75"));
    EXPECT_EQ(size, QSizeF(1.5, -2.25));
    EXPECT_EQ(sizeText, QStringLiteral("1.5 -2.25"));
    EXPECT_NEAR(parsed.greenF(), 0.25, 1e-4);
}
