#include "overlays/subtitle_markup.h"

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
    QColor color;  // invalid: the view's text colour

    bool isPlain() const { return !italic && !bold && !underline && !color.isValid(); }
    bool operator==(const Style& other) const {
        return italic == other.italic && bold == other.bold && underline == other.underline &&
               color == other.color;
    }
};

QTextCharFormat formatOf(const Style& style) {
    QTextCharFormat format;
    if (style.italic) format.setFontItalic(true);
    if (style.bold) format.setFontWeight(QFont::Bold);
    if (style.underline) format.setFontUnderline(true);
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

}  // namespace

CNSubtitleMarkup::StyledText CNSubtitleMarkup::styledText(const QString& markup) {
    StyledText result;
    result.text.reserve(markup.size());
    int italic = 0;
    int bold = 0;
    int underline = 0;
    // One entry per open <font>: its colour, or invalid for a <font> that names none.
    QList<QColor> fonts;

    auto currentStyle = [&] {
        Style style;
        style.italic = italic > 0;
        style.bold = bold > 0;
        style.underline = underline > 0;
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
        if (c == u'<' && i + 1 < n &&
            (markup[i + 1].isLetter() || markup[i + 1] == u'/' || markup[i + 1] == u'!')) {
            qsizetype end = i + 1;
            while (end < n && markup[end] != u'>' && markup[end] != u'<' && !isLineEnd(markup[end])) ++end;
            if (end < n && markup[end] == u'>') {
                QString tag = markup.mid(i + 1, end - i - 1).trimmed();
                const bool closing = tag.startsWith(u'/');
                if (closing) tag = tag.mid(1).trimmed();
                // "<i/>" opens nothing.
                const bool selfClosing = tag.endsWith(u'/');
                qsizetype nameLength = 0;
                while (nameLength < tag.size() && tag[nameLength].isLetter()) ++nameLength;
                const QString name = tag.left(nameLength).toLower();
                // Only the name decides: "<i >" and "<b class=x>" still style.
                const bool bare =
                    nameLength == tag.size() || tag[nameLength].isSpace() || tag[nameLength] == u'/';
                if (bare && !selfClosing) {
                    int* counter = name == QLatin1String("i")   ? &italic
                                   : name == QLatin1String("b") ? &bold
                                   : name == QLatin1String("u") ? &underline
                                                                : nullptr;
                    if (counter) {
                        if (!closing) {
                            ++*counter;
                        } else if (*counter > 0) {
                            --*counter;
                        }
                    } else if (name == QLatin1String("font")) {
                        if (!closing) {
                            fonts.append(fontColor(tag.mid(nameLength)));
                        } else if (!fonts.isEmpty()) {
                            fonts.removeLast();
                        }
                    }
                }
                i = end;
                continue;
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
