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

bool isLineEnd(QChar c) {
    return c == u'\n' || c == u'\r';
}

// The index of the ">" that closes the "<" at `at`; none when a "<" or a line end comes first.
std::optional<qsizetype> tagEnd(const QString& markup, qsizetype at) {
    qsizetype end = at + 1;
    while (end < markup.size() && markup[end] != u'>' && markup[end] != u'<' && !isLineEnd(markup[end]))
        ++end;
    if (end < markup.size() && markup[end] == u'>') return end;
    return std::nullopt;
}

// The index of the "}" that closes an override block ("{\...}") at `at`; none when it is
// no such block or a line end comes first.
std::optional<qsizetype> overrideBlockEnd(const QString& markup, qsizetype at) {
    if (markup[at] != u'{' || at + 1 >= markup.size() || markup[at + 1] != u'\\') return std::nullopt;
    qsizetype end = at + 2;
    while (end < markup.size() && markup[end] != u'}' && !isLineEnd(markup[end])) ++end;
    if (end < markup.size() && markup[end] == u'}') return end;
    return std::nullopt;
}

// The styled text as it is read: the characters so far, their runs of one style each (a run
// continues the last one when the style is the same), and the tags open.
class StyledRuns {
  public:
    explicit StyledRuns(qsizetype size) { _result.text.reserve(size); }

    // A known tag opens or closes its style (a <font> its colour), or breaks the line.
    void apply(const Tag& tag) {
        if (tag.lineBreak) {
            append(QStringLiteral("\n"));
        } else if (tag.kind == Tag::Font) {
            if (!tag.closing) {
                _fonts.append(fontColor(tag.attributes));
            } else if (!_fonts.isEmpty()) {
                _fonts.removeLast();
            }
        } else if (!tag.selfClosing) {
            int& counter = _counters[tag.kind];
            if (!tag.closing) {
                ++counter;
            } else if (counter > 0) {
                --counter;
            }
        }
    }

    void append(const QString& characters) {
        const Style style = currentStyle();
        const int at = static_cast<int>(_result.text.size());
        _result.text.append(characters);
        if (style.isPlain()) return;
        const int length = static_cast<int>(characters.size());
        if (!_result.formats.isEmpty() && _runStyles.last() == style &&
            _result.formats.last().start + _result.formats.last().length == at) {
            _result.formats.last().length += length;
            return;
        }
        QTextLayout::FormatRange range;
        range.start = at;
        range.length = length;
        range.format = formatOf(style);
        _result.formats.append(range);
        _runStyles.append(style);
    }

    CNSubtitleMarkup::StyledText take() { return std::move(_result); }

  private:
    Style currentStyle() const {
        Style style;
        style.italic = _counters[Tag::Italic] > 0;
        style.bold = _counters[Tag::Bold] > 0;
        style.underline = _counters[Tag::Underline] > 0;
        style.strikeOut = _counters[Tag::StrikeOut] > 0;
        for (qsizetype k = _fonts.size() - 1; k >= 0; --k) {
            if (_fonts[k].isValid()) {
                style.color = _fonts[k];
                break;
            }
        }
        return style;
    }

    CNSubtitleMarkup::StyledText _result;
    // How many of each style's tags are open, by Tag::Kind.
    int _counters[Tag::Font] = {};
    // One entry per open <font>: its colour, or invalid for a <font> that names none.
    QList<QColor> _fonts;
    // The style of each run, kept beside the runs for merging.
    QList<Style> _runStyles;
};

}  // namespace

CNSubtitleMarkup::StyledText CNSubtitleMarkup::styledText(const QString& markup) {
    StyledRuns runs(markup.size());
    const qsizetype n = markup.size();
    for (qsizetype i = 0; i < n; ++i) {
        const QChar c = markup[i];
        if (c == u'<') {
            if (const std::optional<qsizetype> end = tagEnd(markup, i)) {
                if (const std::optional<Tag> tag = knownTag(markup.mid(i + 1, *end - i - 1))) {
                    runs.apply(*tag);
                    i = *end;
                    continue;
                }
            }
        } else if (const std::optional<qsizetype> end = overrideBlockEnd(markup, i)) {
            // ASS override blocks are dropped.
            i = *end;
            continue;
        } else if (c == u'&') {
            if (const auto entity = entityAt(markup, i)) {
                runs.append(entity->first);
                i += entity->second - 1;
                continue;
            }
        } else if (c == u'\r') {
            if (i + 1 < n && markup[i + 1] == u'\n') ++i;
            runs.append(QStringLiteral("\n"));
            continue;
        }
        runs.append(QString(c));
    }
    return runs.take();
}
