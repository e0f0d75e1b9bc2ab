// Chinese, Japanese and Korean subtitles in the text subtitle view with a style font that has no
// such characters: the characters come from another face of the system's fonts, not the
// missing-glyph box of the style's font.

#include "settings/keys.h"
#include "settings/user_defaults.h"
#include "subtitling/subtitle_view_context.h"
#include "subtitling/subtitle_views.h"
#include "platform/core/run_loop.h"
#include "subtitles/subtitle.h"

#include "support/test_support.h"

#include <QFontDatabase>
#include <QImage>
#include <QRawFont>

#include <gtest/gtest.h>

#include <memory>
#include <string>

using platform::RunLoop;

namespace {

// No movie view and no stream: the view draws at its style's size.
struct NoMovieContext : CNSubtitleViewContext {
    CNMovieView* movieView() const override { return nullptr; }
    std::shared_ptr<CNSubtitles> current() const override { return nullptr; }
};

// A code point no font has (unassigned): what the style's font draws for a missing character.
const QString kMissing = QString(QChar(0x0378));

class CjkTextTest : public ::testing::Test {
  protected:
    void SetUp() override {
        if (QFontDatabase::families(QFontDatabase::Japanese).isEmpty())
            GTEST_SKIP() << "no font with Japanese characters on this system (fc-list :lang=ja is "
                            "empty); install fonts-wqy-microhei or fonts-noto-cjk";
        CNUserDefaults::resetForTesting(&_store);
        RunLoop::setManualClock(true);
        view = std::make_unique<CNTextSubView>(QRectF(0, 0, 1280, 720), CNSubtitlesOverlayStyle, &context);
        view->setTextFontSize(48);
    }
    void TearDown() override {
        view.reset();
        RunLoop::setManualClock(false);
        CNUserDefaults::resetForTesting(nullptr);
    }
    // The text view's drawing of the entry `text` (markup allowed).
    QImage render(const QString& text) {
        view->setSubtitle(CNSubtitle::subtitleWithText(text, 0, 1000));
        return view->textView()->grab().toImage().convertToFormat(QImage::Format_ARGB32_Premultiplied);
    }

    platform::UserDefaults _store{QString()};
    NoMovieContext context;
    std::unique_ptr<CNTextSubView> view;
};

int inkedPixels(const QImage& image) {
    int count = 0;
    for (int y = 0; y < image.height(); ++y) {
        const QRgb* line = reinterpret_cast<const QRgb*>(image.constScanLine(y));
        for (int x = 0; x < image.width(); ++x) count += qAlpha(line[x]) > 128 ? 1 : 0;
    }
    return count;
}

}  // namespace

TEST_F(CjkTextTest, CharactersMissingFromTheStyleFontAreDrawnFromAFaceThatHasThem) {
    // Two different characters of each script: missing glyphs all draw the same box, real
    // glyphs differ from each other and from that box.
    struct Case {
        const char* language;
        char16_t first;
        char16_t second;
    } cases[] = {
        {"Japanese kanji", 0x65E5, 0x672C},  // 日 本
        {"Japanese kana", 0x3042, 0x30AB},   // あ カ
        {"Chinese", 0x4E2D, 0x6587},         // 中 文
        {"Korean", 0xD55C, 0xAD6D},          // 한 국
    };
    // A family without any of these characters, and one the system does not have (the
    // desktop's default font stands in).
    struct Family {
        const char* name;
        bool latinOnly;
    } families[] = {{"DejaVu Sans", true}, {"No Such Family 7f3a", false}};
    for (const Family& family : families) {
        view->setTextFontName(QString::fromLatin1(family.name));
        const QRawFont styleFace = QRawFont::fromFont(view->textView()->font());
        const QImage box = render(kMissing);
        for (const Case& c : cases) {
            // The case is only a case when the style's own face lacks the characters.
            if (family.latinOnly) {
                ASSERT_FALSE(styleFace.supportsCharacter(QChar(c.first))) << c.language;
            }
            const QImage first = render(QString(QChar(c.first)));
            const QImage second = render(QString(QChar(c.second)));
            const std::string what = std::string(family.name) + " " + c.language;
            EXPECT_GT(inkedPixels(first), 20) << what;
            EXPECT_NE(first, second) << what << ": drawn as boxes";
            EXPECT_NE(first, box) << what;
            EXPECT_NE(second, box) << what;
        }
    }
}

TEST_F(CjkTextTest, MixedLinesAndStyledRunsKeepTheirCjkCharacters) {
    view->setTextFontName(QStringLiteral("DejaVu Sans"));
    // A line of Latin and CJK text, and the same in italic and bold markup: each character
    // replaced by another of its script changes the drawing wherever it stands.
    struct Case {
        const char* markup;
        const char* changed;
    } cases[] = {
        {"Tokyo \xe6\x9d\xb1\xe4\xba\xac", "Tokyo \xe6\x9d\xb1\xe5\x8c\x97"},              // 東京 / 東北
        {"<i>\xe4\xbd\xa0\xe5\xa5\xbd</i> Wang", "<i>\xe4\xbd\xa0\xe4\xbb\xac</i> Wang"},  // 你好 / 你们
        {"<b>\xec\x95\x88\xeb\x85\x95</b>\n2 lines",
         "<b>\xec\x95\x88\xec\xa0\x95</b>\n2 lines"},  // 안녕 / 안정
    };
    for (const Case& c : cases) {
        const QImage a = render(QString::fromUtf8(c.markup));
        const QImage b = render(QString::fromUtf8(c.changed));
        EXPECT_NE(a, b) << c.markup << ": the CJK characters are drawn as boxes";
    }
}
