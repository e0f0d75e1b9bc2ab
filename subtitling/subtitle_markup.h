#pragma once
// CNSubtitleMarkup: what the text subtitle view draws for an entry's text. Subtitle files carry
// HTML-like markup that the streams keep verbatim; drawn as it stands the viewer would read the
// tags. The markup becomes the text to draw and its styled runs:
//   - <i>, <b>, <u>, <s> and <font color=...> (any case, with their closing tags, nested)
//     become italic, bold, underline, strike-out and colour runs; a tag left open ends with the
//     entry, a closing tag without its opening one is dropped; <br> (and <br/>) is a line end;
//   - only those tags are markup: any other text in angle brackets ("<Music playing>",
//     "a<b and c>d") is drawn as it stands; ASS override blocks ("{\an8}", "{\i1}") are dropped;
//   - the entities &amp; &lt; &gt; &nbsp; &quot; &apos; and numeric ones (&#233; &#xE9;) are
//     decoded; an entity never starts markup (&lt;i&gt; draws "<i>");
//   - line ends (CRLF, CR) become "\n".
// Anything else, including a "<" or "{" that starts no markup, is drawn as it stands.

#include "overlays/text_overlay.h"

#include <QString>

class CNSubtitleMarkup {
  public:
    struct StyledText {
        QString text;
        // Runs over `text`, only where a style is on; neighbouring runs differ in style.
        CNTextView::FormatRanges formats;
    };

    static StyledText styledText(const QString& markup);
};
