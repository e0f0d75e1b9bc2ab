#include "subtitling/subtitle_markup.h"

#include <QColor>
#include <QRegularExpression>
#include <QTextCharFormat>

#include <optional>

namespace {

// The styles in force at one character.
struct Style {
    bool italic = false;
    bool bold = false;
    bool underline = false;
    bool strikeOut = false;
    QColor color;  // invalid: the view's text colour

    bool isPlain() const { return !italic && !bold && !underline && !strikeOut && !color.isValid(); }
    bool operator==(const Style& other) const {
        return italic == other.italic && bold == other.bold && underline == other.underline &&
               strikeOut == other.strikeOut && color == other.color;
    }
};

QTextCharFormat formatOf(const Style& style) {
    QTextCharFormat format;
    if (style.italic) format.setFontItalic(true);
    if (style.bold) format.setFontWeight(QFont::Bold);
    if (style.underline) format.setFontUnderline(true);
    if (style.strikeOut) format.setFontStrikeOut(true);
    if (style.color.isValid()) format.setForeground(style.color);
    return format;
}

// The colour of a <font> tag's attributes; invalid when it names none or none that parses.
QColor fontColor(const QString& attributes) {
    static const QRegularExpression pattern(
        QStringLiteral(R"re(\bcolou?r\s*=\s*(?:"([^"]*)"|'([^']*)'|([^\s"'>]+)))re"),
        QRegularExpression::CaseInsensitiveOption);
    const QRegularExpressionMatch match = pattern.match(attributes);
    if (!match.hasMatch()) return QColor();
    QString value;
    for (int group = 1; group <= 3 && value.isEmpty(); ++group) value = match.captured(group);
    value = value.trimmed();
    // Many files write the hexadecimal form without its "#".
    static const QRegularExpression bareHex(
        QStringLiteral("^(?:[0-9a-fA-F]{3}|[0-9a-fA-F]{6}|[0-9a-fA-F]{8})$"));
    if (bareHex.match(value).hasMatch()) value.prepend(u'#');
    QColor color = QColor::fromString(value);
    // Subtitle colours are never meant to hide the text.
    if (color.isValid()) color.setAlpha(255);
    return color;
}

// The character an entity at `text[at]` ("&...;") stands for, and its length; none when it is
// not one this reader decodes.
std::optional<std::pair<QString, qsizetype>> entityAt(const QString& text, qsizetype at) {
    const qsizetype end = text.indexOf(u';', at + 1);
    if (end < 0 || end - at > 10) return std::nullopt;
    const QString name = text.mid(at + 1, end - at - 1);
    const qsizetype length = end - at + 1;
    struct Named {
        const char* name;
        char16_t character;
    };
    static const Named named[] = {{"amp", u'&'},       {"lt", u'<'},   {"gt", u'>'},
                                  {"nbsp", u'\u00A0'}, {"quot", u'"'}, {"apos", u'\''}};
    for (const Named& entity : named) {
        if (name.compare(QLatin1String(entity.name), Qt::CaseInsensitive) == 0)
            return std::make_pair(QString(QChar(entity.character)), length);
    }
    if (name.size() < 2 || name[0] != u'#') return std::nullopt;
    bool ok = false;
    const uint value =
        (name[1] == u'x' || name[1] == u'X') ? name.mid(2).toUInt(&ok, 16) : name.mid(1).toUInt(&ok, 10);
    // Control characters and what is no Unicode scalar value stay as written.
    if (!ok || value < 0x20 || (value >= 0x7F && value < 0xA0) || (value >= 0xD800 && value < 0xE000) ||
        value > 0x10FFFF)
        return std::nullopt;
    const char32_t scalar = value;
    return std::make_pair(QString::fromUcs4(&scalar, 1), length);
}

// A tag the view knows, taken apart.
struct Tag {
    enum Kind { Italic, Bold, Underline, StrikeOut, Font, LineBreak };
    Kind kind = Italic;
    bool closing = false;
    bool selfClosing = false;  // "<i/>": opens nothing
    bool lineBreak = false;    // "<br>", "<br/>", "</br>"
    QString attributes;        // what follows "font"
};

// The tag between "<" and ">" when it is one of the known ones: i, b, u, s and br by their bare
// name (white space and, for a self-closing form, "/" allowed), font with its attributes, and
// their closing forms, in any case. Anything else ("<Music playing>", "<b and c>") is text.
std::optional<Tag> knownTag(const QString& inside) {
    QString tag = inside.trimmed();
    Tag result;
    if (tag.startsWith(u'/')) {
        result.closing = true;
        tag = tag.mid(1).trimmed();
    }
    qsizetype nameLength = 0;
    while (nameLength < tag.size() && tag[nameLength].isLetter()) ++nameLength;
    const QString name = tag.left(nameLength).toLower();
    const QString rest = tag.mid(nameLength);
    if (name == QLatin1String("font")) {
        if (!rest.isEmpty() && !rest.front().isSpace()) return std::nullopt;
        result.kind = Tag::Font;
        result.attributes = rest;
        return result;
    }
    static const std::pair<const char*, Tag::Kind> kBare[] = {{"i", Tag::Italic},
                                                              {"b", Tag::Bold},
                                                              {"u", Tag::Underline},
                                                              {"s", Tag::StrikeOut},
                                                              {"br", Tag::LineBreak}};
    const QString trimmedRest = rest.trimmed();
    if (!trimmedRest.isEmpty() && trimmedRest != QLatin1String("/")) return std::nullopt;
    for (const auto& [bare, kind] : kBare) {
        if (name != QLatin1String(bare)) continue;
        result.kind = kind;
        result.selfClosing = !trimmedRest.isEmpty();
        result.lineBreak = kind == Tag::LineBreak;
        return result;
    }
    return std::nullopt;
}

}  // namespace

CNSubtitleMarkup::StyledText CNSubtitleMarkup::styledText(const QString& markup) {
    StyledText result;
    result.text.reserve(markup.size());
    // How many of each style's tags are open, by Tag::Kind.
    int counters[Tag::Font] = {};
    // One entry per open <font>: its colour, or invalid for a <font> that names none.
    QList<QColor> fonts;

    auto currentStyle = [&] {
        Style style;
        style.italic = counters[Tag::Italic] > 0;
        style.bold = counters[Tag::Bold] > 0;
        style.underline = counters[Tag::Underline] > 0;
        style.strikeOut = counters[Tag::StrikeOut] > 0;
        for (qsizetype k = fonts.size() - 1; k >= 0; --k) {
            if (fonts[k].isValid()) {
                style.color = fonts[k];
                break;
            }
        }
        return style;
    };
    // The style of each run, kept beside the runs for merging.
    QList<Style> runStyles;
    auto append = [&](const QString& characters) {
        const Style style = currentStyle();
        const int at = static_cast<int>(result.text.size());
        result.text.append(characters);
        if (style.isPlain()) return;
        const int length = static_cast<int>(characters.size());
        if (!result.formats.isEmpty() && runStyles.last() == style &&
            result.formats.last().start + result.formats.last().length == at) {
            result.formats.last().length += length;
            return;
        }
        QTextLayout::FormatRange range;
        range.start = at;
        range.length = length;
        range.format = formatOf(style);
        result.formats.append(range);
        runStyles.append(style);
    };
    auto isLineEnd = [](QChar c) { return c == u'\n' || c == u'\r'; };

    const qsizetype n = markup.size();
    for (qsizetype i = 0; i < n; ++i) {
        const QChar c = markup[i];
        if (c == u'<') {
            qsizetype end = i + 1;
            while (end < n && markup[end] != u'>' && markup[end] != u'<' && !isLineEnd(markup[end])) ++end;
            if (end < n && markup[end] == u'>') {
                const std::optional<Tag> tag = knownTag(markup.mid(i + 1, end - i - 1));
                if (tag) {
                    if (tag->lineBreak) {
                        append(QStringLiteral("\n"));
                    } else if (tag->kind == Tag::Font) {
                        if (!tag->closing) {
                            fonts.append(fontColor(tag->attributes));
                        } else if (!fonts.isEmpty()) {
                            fonts.removeLast();
                        }
                    } else if (!tag->selfClosing) {
                        int& counter = counters[tag->kind];
                        if (!tag->closing) {
                            ++counter;
                        } else if (counter > 0) {
                            --counter;
                        }
                    }
                    i = end;
                    continue;
                }
            }
        } else if (c == u'{' && i + 1 < n && markup[i + 1] == u'\\') {
            qsizetype end = i + 2;
            while (end < n && markup[end] != u'}' && !isLineEnd(markup[end])) ++end;
            if (end < n && markup[end] == u'}') {
                i = end;
                continue;
            }
        } else if (c == u'&') {
            if (const auto entity = entityAt(markup, i)) {
                append(entity->first);
                i += entity->second - 1;
                continue;
            }
        } else if (c == u'\r') {
            if (i + 1 < n && markup[i + 1] == u'\n') ++i;
            append(QStringLiteral("\n"));
            continue;
        }
        append(QString(c));
    }
    return result;
}
