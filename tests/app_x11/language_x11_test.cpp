// The whole player on the test run's X server, started on a desktop whose language is French or
// German: the feedback of a key is drawn in that language, read off the screen by tesseract with
// the language's own data.
//
// The movie is tracks.mkv (dark, 320x240 shown 960x720 in the middle of the 1280x720 screen);
// the feedback is drawn at the top of the screen.

#include "support/player_process.h"

#include "support/test_support.h"

#include <QGuiApplication>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <cstdlib>
#include <optional>
#include <string>

namespace {

const QRect kFeedback(160, 0, 960, 90);

struct Language {
    const char* language;  // LANGUAGE
    const char* lang;      // LANG
    const char* key;       // xdotool's name of the key pressed
    const char* shown;     // the start of the feedback text the player logs
    const char* ocr;       // tesseract's language
    QStringList words;     // what the screen must show
};

void PrintTo(const Language& l, std::ostream* os) {
    *os << l.language;
}

// Sets an environment variable for the player the test starts, and puts it back afterwards.
class ScopedVariable {
  public:
    ScopedVariable(const char* name, const char* value) : _name(name) {
        if (const char* old = std::getenv(name)) _old = old;
        if (value) {
            setenv(name, value, 1);
        } else {
            unsetenv(name);
        }
    }
    ~ScopedVariable() {
        if (_old) {
            setenv(_name, _old->c_str(), 1);
        } else {
            unsetenv(_name);
        }
    }
    ScopedVariable(const ScopedVariable&) = delete;
    ScopedVariable& operator=(const ScopedVariable&) = delete;

  private:
    const char* _name;
    std::optional<std::string> _old;
};

// The text tesseract reads in `area` of `shot` with the data of `language`, lines joined by
// spaces. The area is read at twice its size: the accents of the feedback's letters are a few
// pixels high.
QString textIn(const QImage& shot, const QRect& area, const QString& language) {
    QTemporaryDir dir;
    const QString image = dir.filePath(QStringLiteral("area.png"));
    shot.copy(area).scaled(area.size() * 2, Qt::IgnoreAspectRatio, Qt::SmoothTransformation).save(image);
    QProcess tesseract;
    tesseract.start(QStringLiteral("tesseract"), {image, QStringLiteral("stdout"), QStringLiteral("--psm"),
                                                  QStringLiteral("6"), QStringLiteral("-l"), language});
    if (!tesseract.waitForFinished(20000)) return {};
    return QString::fromUtf8(tesseract.readAllStandardOutput()).simplified();
}

class LanguageOnScreen : public ::testing::TestWithParam<Language> {
  protected:
    void SetUp() override {
        if (QGuiApplication::platformName() != QLatin1String("xcb")) GTEST_SKIP() << "needs an X server";
    }
};

TEST_P(LanguageOnScreen, FeedbackIsDrawnInTheDesktopsLanguage) {
    const Language& l = GetParam();
    const ScopedVariable language("LANGUAGE", l.language);
    const ScopedVariable lang("LANG", l.lang);
    const ScopedVariable all("LC_ALL", nullptr);
    const ScopedVariable messages("LC_MESSAGES", nullptr);
    PlayerProcess player(QStringLiteral("software"));
    const QString movie = player.copy(QStringLiteral("media/tracks.mkv"), QStringLiteral("Film.mkv"));
    ASSERT_TRUE(player.start({movie}));

    player.key(QLatin1String(l.key));
    const QString shown = QStringLiteral("Set Text: ") + QLatin1String(l.shown);
    ASSERT_TRUE(player.waitForLog(shown, 30)) << qPrintable(player.log());

    // The feedback fades after a while: what was read while it showed tells a failure.
    QStringList seen;
    const bool found = testing_support::waitUntil(
        [&] {
            const QString read = textIn(PlayerProcess::screenshot(), kFeedback, QLatin1String(l.ocr));
            if (!read.isEmpty() && !seen.contains(read)) seen << read;
            for (const QString& word : l.words) {
                if (!read.contains(word, Qt::CaseInsensitive)) return false;
            }
            return true;
        },
        30);
    EXPECT_TRUE(found) << "read \"" << qPrintable(seen.join(QStringLiteral("\", \""))) << "\", expected "
                       << qPrintable(l.words.join(u' '));
    if (HasFailure()) std::fprintf(stderr, "%s\n", qPrintable(player.log()));
}

INSTANTIATE_TEST_SUITE_P(
    Desktop, LanguageOnScreen,
    ::testing::Values(
        Language{
            "fr", "fr_FR.UTF-8", "space", "Film", "fra", {QStringLiteral("Film"), QStringLiteral("pause")}},
        Language{"de", "de_DE.UTF-8", "m", "Stumm", "deu", {QStringLiteral("Stumm"), QStringLiteral("Ein")}}),
    [](const ::testing::TestParamInfo<Language>& p) { return std::string(p.param.language); });

}  // namespace
