// What the text subtitle view draws for the markup of subtitle files: the text without tags,
// ASS blocks and entities, and the styled runs.

#include "subtitling/subtitle_markup.h"
#include "settings/user_defaults.h"
#include "settings/overlay_style.h"
#include "overlays/text_overlay.h"
#include "platform/core/defaults_store.h"

#include <QColor>
#include <QImage>
#include <QTextCharFormat>

#include <gtest/gtest.h>

#include <cstdlib>
#include <ostream>
#include <string>
#include <vector>

namespace {

// One run as the table writes it: start, length, the styles ("i", "b", "u", "s" in that order) and
// the colour ("" for none).
struct StyledRun {
    int start;
    int length;
    std::string styles;
    std::string color;
    bool operator==(const StyledRun& other) const {
        return start == other.start && length == other.length && styles == other.styles &&
               color == other.color;
    }
};

void PrintTo(const StyledRun& run, std::ostream* os) {
    *os << "{" << run.start << ", " << run.length << ", \"" << run.styles << "\", \"" << run.color << "\"}";
}

std::vector<StyledRun> runsOf(const CNTextView::FormatRanges& formats) {
    std::vector<StyledRun> runs;
    for (const QTextLayout::FormatRange& range : formats) {
        std::string styles;
        if (range.format.fontItalic()) styles += "i";
        if (range.format.fontWeight() == QFont::Bold) styles += "b";
        if (range.format.fontUnderline()) styles += "u";
        if (range.format.fontStrikeOut()) styles += "s";
        std::string color;
        if (range.format.hasProperty(QTextFormat::ForegroundBrush))
            color = range.format.foreground().color().name(QColor::HexRgb).toStdString();
        runs.push_back({range.start, range.length, styles, color});
    }
    return runs;
}

}  // namespace

TEST(SubtitleMarkup, TagsBecomeRunsAndEverythingElseIsDroppedOrDecoded) {
    struct Case {
        const char* markup;
        const char16_t* text;
        std::vector<StyledRun> runs;
    } cases[] = {
        {"<i>Hello</i> world", u"Hello world", {{0, 5, "i", ""}}},
        // Nested, closed in order.
        {"<b>bold <i>both</i></b> plain", u"bold both plain", {{0, 5, "b", ""}, {5, 4, "ib", ""}}},
        // Unclosed: the style lasts to the end of the entry, across lines.
        {"<i>open to the end\nsecond line", u"open to the end\nsecond line", {{0, 27, "i", ""}}},
        // Closing tags without their opening ones are dropped; case does not matter.
        {"</i>plain<U>under</U></b><B>x</B>", u"plainunderx", {{5, 5, "u", ""}, {10, 1, "b", ""}}},
        // Colours in every quoting, with and without "#", by name.
        {"<font color=\"#ff0000\">red</font> <FONT COLOR=00ff00>green</FONT> <font color='blue'>b</font>",
         u"red green b",
         {{0, 3, "", "#ff0000"}, {4, 5, "", "#00ff00"}, {10, 1, "", "#0000ff"}}},
        // A <font> without colour keeps the colour around it; runs of one style merge.
        {"<font color=\"red\">a <font face=\"Arial\">b</font> c</font>", u"a b c", {{0, 5, "", "#ff0000"}}},
        {"<font color=\"#ff0000\"><i>x</i>y</font>", u"xy", {{0, 1, "i", "#ff0000"}, {1, 1, "", "#ff0000"}}},
        // Only the known tags are markup: other text in angle brackets stays visible. A
        // self-closing <i/> opens nothing; <br> in its forms is a line end.
        {"<span class=\"x\">hi</span><br/>there<!-- note --><i/>",
         u"<span class=\"x\">hi</span>\nthere<!-- note -->",
         {}},
        {"a<b and c>d", u"a<b and c>d", {}},
        {"<Music playing>", u"<Music playing>", {}},
        {"<b class=x>no</b> <bold>x</bold> <i2>y</i2>", u"<b class=x>no <bold>x</bold> <i2>y</i2>", {}},
        {"one<BR>two< br />three</br>four", u"one\ntwo\nthree\nfour", {}},
        {"<s>gone</s> <S>and</S><i >it</ i>",
         u"gone andit",
         {{0, 4, "s", ""}, {5, 3, "s", ""}, {8, 2, "i", ""}}},
        {"<font>plain</font><fontx>", u"plain<fontx>", {}},
        // ASS override blocks.
        {"{\\an8}Top {\\i1}text{\\i0}", u"Top text", {}},
        // Entities, named and numeric.
        {"Tom &amp; Jerry &lt;3 &GT; &nbsp;x &quot;q&quot; &#233; &#x263A;",
         u"Tom & Jerry <3 > \u00A0x \"q\" \u00E9 \u263A",
         {}},
        // An entity never starts markup.
        {"&lt;i&gt;kept&lt;/i&gt;", u"<i>kept</i>", {}},
        // What starts no markup stays as written.
        {"1 < 2 and 3 > 2, {not ass}, AT&T, &unknown; &#1; <i",
         u"1 < 2 and 3 > 2, {not ass}, AT&T, &unknown; &#1; <i",
         {}},
        {"<i\n>x {\\an8\n}", u"<i\n>x {\\an8\n}", {}},
        // Line ends become "\n"; the runs follow the shorter text.
        {"<i>one\r\ntwo</i>\rthree", u"one\ntwo\nthree", {{0, 7, "i", ""}}},
    };
    for (const Case& c : cases) {
        const CNSubtitleMarkup::StyledText styled = CNSubtitleMarkup::styledText(QString::fromUtf8(c.markup));
        EXPECT_EQ(styled.text, QString::fromUtf16(c.text)) << c.markup;
        EXPECT_EQ(runsOf(styled.formats), c.runs) << c.markup;
    }
}

TEST(SubtitleMarkup, TheTextViewDrawsTheRunsInTheirColourAndStyle) {
    platform::UserDefaults store{QString()};
    CNUserDefaults::resetForTesting(&store);
    {
        // Full blocks: plain white, then red; italic and bold change the width the text takes.
        const CNSubtitleMarkup::StyledText styled = CNSubtitleMarkup::styledText(
            QStringLiteral("\u2588\u2588<font color=\"#ff0000\">\u2588\u2588</font>"));
        CNTextView view(QRectF(0, 0, 400, 100), 400);
        view.setFont(CNFontWithFamilyName(QStringLiteral("DejaVu Sans"), 30));
        view.setStyledString(styled.text, styled.formats);
        view.sizeToFit();
        const QImage shot = view.grab().toImage().convertToFormat(QImage::Format_ARGB32);
        int whiteLeft = 0, redRight = 0, redLeft = 0;
        for (int y = 0; y < shot.height(); ++y) {
            for (int x = 0; x < shot.width(); ++x) {
                const QRgb p = shot.pixel(x, y);
                if (qAlpha(p) < 250) continue;
                // Away from the seam between the two halves.
                if (std::abs(x - shot.width() / 2) < 3) continue;
                const bool left = x < shot.width() / 2;
                const bool red = qRed(p) > 250 && qGreen(p) < 5 && qBlue(p) < 5;
                const bool white = qRed(p) > 250 && qGreen(p) > 250 && qBlue(p) > 250;
                if (left && white) ++whiteLeft;
                if (left && red) ++redLeft;
                if (!left && red) ++redRight;
            }
        }
        EXPECT_GT(whiteLeft, 100);
        EXPECT_GT(redRight, 100);
        EXPECT_LT(redLeft, 20);

        const QString word = QStringLiteral("Subtitles");
        view.setString(word);
        const double plain = view.usedSize().width();
        QTextLayout::FormatRange bold;
        bold.start = 0;
        bold.length = static_cast<int>(word.size());
        bold.format.setFontWeight(QFont::Bold);
        view.setStyledString(word, {bold});
        EXPECT_GT(view.usedSize().width(), plain);
        // The runs keep their place when CRLFs become one line end each.
        view.setStyledString(QStringLiteral("a\r\n") + word, {{3, bold.length, bold.format}});
        const double crlf = view.usedSize().width();
        view.setStyledString(QStringLiteral("a\n") + word, {{2, bold.length, bold.format}});
        EXPECT_DOUBLE_EQ(crlf, view.usedSize().width());
    }
    CNUserDefaults::resetForTesting(nullptr);
}
