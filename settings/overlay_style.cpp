#include "settings/overlay_style.h"

#include "platform/core/log.h"
#include "settings/keys.h"
#include "settings/user_defaults.h"

#include <QRgba64>
#include <QSet>

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstring>

namespace {

// Reads up to `count` numbers the way scanf("%g %g ...") does: leading white space skipped
// before each number, reading stops at the first text that is not a number. Returns how many
// were read.
int scanNumbers(const QString& string, double* out, int count) {
    const QByteArray bytes = string.toLatin1();
    const char* p = bytes.constData();
    const char* end = p + bytes.size();
    int read = 0;
    while (read < count) {
        while (p < end && *p && std::strchr(" \t\n\r\f\v", *p)) ++p;
        if (p >= end) break;
        bool negative = false;
        if (*p == '+' || *p == '-') {
            negative = *p == '-';
            ++p;
        }
        // One sign only, and the number right after it, as scanf reads.
        if (p >= end || *p == '+' || *p == '-') break;
        double value = 0;
        auto result = std::from_chars(p, end, value, std::chars_format::general);
        if (result.ec != std::errc() || result.ptr == p) break;
        out[read++] = negative ? -value : value;
        p = result.ptr;
    }
    return read;
}

// What a style attribute holds, and the range of its numbers.
enum class StyleKind { Number, Flag, Colour, Size, Text, Alignment };
struct StyleRule {
    const QString* attribute;
    StyleKind kind;
    double min, max;
    const char* fallback;  // the built-in default, in the text form of the settings
};

// The values the overlays can draw with. A wrong MaxAlpha hides the window, a fading interval
// of 1e9 seconds holds the movie back: such values are not taken.
const StyleRule kStyleRules[] = {
    {&CNStyleTextColor, StyleKind::Colour, 0, 1, "1 1 1 1"},
    {&CNStyleTextFontName, StyleKind::Text, 0, 256, ""},
    {&CNStyleTextFontSize, StyleKind::Number, 1, 400, "24"},
    {&CNStyleShadowOn, StyleKind::Flag, 0, 0, "1"},
    {&CNStyleShadowColor, StyleKind::Colour, 0, 1, "0 0 0 0.8"},
    {&CNStyleShadowRadius, StyleKind::Number, 0, 100, "4"},
    {&CNStyleShadowOffset, StyleKind::Size, -100, 100, "2 -2"},
    {&CNStyleBackgroundOn, StyleKind::Flag, 0, 0, "1"},
    {&CNStyleBackgroundColor, StyleKind::Colour, 0, 1, "0 0 0 0.55"},
    {&CNStyleBackgroundRounded, StyleKind::Flag, 0, 0, "1"},
    {&CNStyleBackgroundRadius, StyleKind::Number, 0, 200, "12"},
    {&CNStyleFrameOn, StyleKind::Flag, 0, 0, "0"},
    {&CNStyleFrameWidth, StyleKind::Number, 0, 50, "1"},
    {&CNStyleAlignment, StyleKind::Alignment, 0, 0x122, "256"},
    {&CNStyleFadingInInterval, StyleKind::Number, 0, 10, "0.2"},
    {&CNStyleFadingOutInterval, StyleKind::Number, 0, 10, "0.5"},
    {&CNStyleFadingDelayInterval, StyleKind::Number, 0, 60, "1.5"},
    {&CNStyleMinAlpha, StyleKind::Number, 0, 1, "0"},
    {&CNStyleMaxAlpha, StyleKind::Number, 0.1, 1, "1"},
};

const StyleRule* ruleFor(const QString& attribute) {
    for (const StyleRule& rule : kStyleRules) {
        if (*rule.attribute == attribute) return &rule;
    }
    return nullptr;
}

bool isNumeric(const QVariant& v) {
    switch (v.typeId()) {
        case QMetaType::Int:
        case QMetaType::UInt:
        case QMetaType::LongLong:
        case QMetaType::ULongLong:
        case QMetaType::Double:
        case QMetaType::Float:
            return true;
        default:
            return false;
    }
}

// Reads `count` numbers of `value` (a number, or a string of them) into `out`; false when it
// has fewer.
bool numbersOf(const QVariant& value, double* out, int count) {
    if (isNumeric(value) && count == 1) {
        out[0] = value.toDouble();
        return true;
    }
    return value.typeId() == QMetaType::QString && scanNumbers(value.toString(), out, count) == count;
}

bool inRange(const double* values, int count, const StyleRule& rule) {
    return std::all_of(values, values + count,
                       [&](double v) { return std::isfinite(v) && v >= rule.min && v <= rule.max; });
}

bool isAlignment(double a) {
    if (!(a >= 0 && a <= 0xFFF) || a != std::floor(a)) return false;
    const int bits = static_cast<int>(a);
    return (bits & 0xF) <= 2 && (bits & 0xF0) <= 0x20 && (bits & 0xF) != 3 &&
           ((bits & 0xF00) | 0x100) == 0x100;
}

// Whether `value` is one `rule` takes.
bool passes(const StyleRule& rule, const QVariant& value) {
    double n[4] = {0, 0, 0, 0};
    switch (rule.kind) {
        case StyleKind::Number:
            return numbersOf(value, n, 1) && inRange(n, 1, rule);
        case StyleKind::Alignment:
            return numbersOf(value, n, 1) && isAlignment(n[0]);
        case StyleKind::Flag:
            return value.typeId() == QMetaType::Bool || isNumeric(value) ||
                   value.typeId() == QMetaType::QString;
        case StyleKind::Colour:
            // Empty: no colour. Otherwise red, green, blue and an optional alpha.
            if (value.typeId() != QMetaType::QString) return false;
            if (value.toString().trimmed().isEmpty()) return true;
            return scanNumbers(value.toString(), n, 4) >= 3 &&
                   inRange(n, scanNumbers(value.toString(), n, 4), rule);
        case StyleKind::Size:
            return numbersOf(value, n, 2) && inRange(n, 2, rule);
        case StyleKind::Text:
            return value.typeId() == QMetaType::QString && value.toString().size() <= rule.max;
    }
    return false;
}

// "%g" in the C locale, whatever the process locale is.
QString formatG(double value) {
    char buffer[64];
    auto result = std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::general, 6);
    return QString::fromLatin1(buffer, static_cast<int>(result.ptr - buffer));
}

}  // namespace

QColor KTColorFromString(const QString& string) {
    if (string.isEmpty()) return {};
    double c[4] = {0, 0, 0, 1};
    scanNumbers(string, c, 4);
    QColor color;
    color.setRgbF(
        static_cast<float>(std::clamp(c[0], 0.0, 1.0)), static_cast<float>(std::clamp(c[1], 0.0, 1.0)),
        static_cast<float>(std::clamp(c[2], 0.0, 1.0)), static_cast<float>(std::clamp(c[3], 0.0, 1.0)));
    return color;
}

// A colour channel as QColor keeps it (16 bits) in the "%g" form. Every decimal of at most four
// significant digits is held exactly (their steps are coarser than the channel's), so the shortest
// such decimal that gives the channel back is what was stored: 0.55 is written 0.55, not as the
// 0.549996 the channel holds. Other values are written with "%g" as held (one third: 0.333333).
static QString formatChannel(quint16 channel) {
    const double held = channel / 65535.0;
    for (int precision = 1; precision <= 4; ++precision) {
        char buffer[64];
        auto result =
            std::to_chars(buffer, buffer + sizeof buffer, held, std::chars_format::general, precision);
        double value = 0;
        std::from_chars(buffer, result.ptr, value, std::chars_format::general);
        if (std::lround(value * 65535.0) == channel) return QString::fromLatin1(buffer, result.ptr - buffer);
    }
    return formatG(static_cast<float>(held));
}

QString KTStringFromColor(const QColor& color) {
    if (!color.isValid()) return {};
    const QRgba64 rgb = color.toRgb().rgba64();
    return formatChannel(rgb.red()) + u' ' + formatChannel(rgb.green()) + u' ' + formatChannel(rgb.blue()) +
           u' ' + formatChannel(rgb.alpha());
}

QSizeF KTSizeFromString(const QString& string) {
    double s[2] = {0, 0};
    if (!string.isEmpty()) scanNumbers(string, s, 2);
    return {static_cast<float>(s[0]), static_cast<float>(s[1])};
}

QString KTStringFromSize(const QSizeF& size) {
    return formatG(static_cast<float>(size.width())) + u' ' + formatG(static_cast<float>(size.height()));
}

std::unique_ptr<CNOverlayStyleDefaults> CNOverlayStyleDefaults::overlayStyleDefaultsWithKey(
    const QString& styleKey) {
    auto* defaults = CNUserDefaults::standardUserDefaults();
    QString name = defaults->stringForKey(styleKey);
    if (name.isEmpty()) {
        if (defaults->boolForKey(CNEnableTrace)) {
            platform::logAlways(
                QStringLiteral("WARNING: CNOverlayStyleDefaults: No default settings found for key: %1.")
                    .arg(styleKey));
        }
        name = defaults->stringForKey(CNDefaultOverlayStyle);
    }
    if (!defaults->dictionaryForKey(CNOverlayDefaultStyles).contains(name)) {
        CN_ERROR(QStringLiteral("CNOverlayStyleDefaults: No defaults found for key: %1.").arg(name));
        return nullptr;
    }
    return std::unique_ptr<CNOverlayStyleDefaults>(new CNOverlayStyleDefaults(name));
}

QVariant CNOverlayStyleDefaults::objectForKey(const QString& attribute) const {
    auto* defaults = CNUserDefaults::standardUserDefaults();
    const QVariant user = defaults->dictionaryForKey(CNOverlayStyles).value(_key).toMap().value(attribute);
    if (user.isValid() && !user.isNull()) return user;
    return defaults->dictionaryForKey(CNOverlayDefaultStyles).value(_key).toMap().value(attribute);
}

void CNOverlayStyleDefaults::setObject(const QVariant& value, const QString& attribute) {
    auto* defaults = CNUserDefaults::standardUserDefaults();
    QVariantMap styles = defaults->dictionaryForKey(CNOverlayStyles);
    QVariantMap record = styles.value(_key).toMap();
    record.insert(attribute, value);
    styles.insert(_key, record);
    defaults->setObject(styles, CNOverlayStyles);
}

QVariant CNOverlayStyleDefaults::checkedObject(const QString& attribute) const {
    const StyleRule* rule = ruleFor(attribute);
    if (!rule) return objectForKey(attribute);
    auto* defaults = CNUserDefaults::standardUserDefaults();
    const QVariant user = defaults->dictionaryForKey(CNOverlayStyles).value(_key).toMap().value(attribute);
    const QVariant registered =
        defaults->dictionaryForKey(CNOverlayDefaultStyles).value(_key).toMap().value(attribute);
    // A bad value is said once per style, attribute and value (the getters read it often).
    static QSet<QString> reported;
    auto report = [&](const QVariant& bad, const QString& used) {
        const QString text = bad.typeId() == QMetaType::QString ? QStringLiteral("\"%1\"").arg(bad.toString())
                             : bad.canConvert<QString>()        ? bad.toString()
                                                                : QString::fromLatin1(bad.typeName());
        const QString id = _key + u'/' + attribute + u'/' + text;
        if (reported.contains(id)) return;
        reported.insert(id);
        CN_ERROR(QStringLiteral("CNOverlayStyleDefaults: the style \"%1\" has %2 = %3, which it cannot be; "
                                "%4 is used.")
                     .arg(_key, attribute, text.left(80), used));
    };
    const bool userSet = user.isValid() && !user.isNull();
    if (userSet && passes(*rule, user)) return user;
    if (!userSet && !registered.isValid()) return {};  // a record without the attribute
    if (registered.isValid() && passes(*rule, registered)) {
        if (userSet) report(user, QStringLiteral("the default"));
        return registered;
    }
    const QVariant fallback = QString::fromLatin1(rule->fallback);
    if (userSet) report(user, QStringLiteral("the built-in default"));
    if (registered.isValid()) report(registered, QStringLiteral("the built-in default"));
    return fallback;
}

double CNOverlayStyleDefaults::number(const QString& attribute) const {
    const QVariant v = checkedObject(attribute);
    if (v.typeId() == QMetaType::QString) {
        double d = 0;
        scanNumbers(v.toString(), &d, 1);
        return d;
    }
    return v.toDouble();
}

bool CNOverlayStyleDefaults::flag(const QString& attribute) const {
    const QVariant v = checkedObject(attribute);
    if (v.typeId() == QMetaType::QString) {
        // A string's boolean value: white space, a sign and leading zeros skipped, YES when it
        // then starts with Y, T or a digit 1-9 (so "0.5" is NO, as the settings have always read it).
        const QString s = v.toString();
        qsizetype i = 0;
        while (i < s.size() && s.at(i).isSpace()) ++i;
        if (i < s.size() && (s.at(i) == u'+' || s.at(i) == u'-')) ++i;
        while (i < s.size() && s.at(i) == u'0') ++i;
        if (i >= s.size()) return false;
        const QChar c = s.at(i);
        return c == u'Y' || c == u'y' || c == u'T' || c == u't' || (c >= u'1' && c <= u'9');
    }
    return v.toDouble() != 0;
}

static int clampedInt(double d) {
    if (!(d == d)) return 0;
    return static_cast<int>(std::clamp(d, -2147483648.0, 2147483647.0));
}

QColor CNOverlayStyleDefaults::textColor() const {
    return KTColorFromString(checkedObject(CNStyleTextColor).toString());
}
void CNOverlayStyleDefaults::setTextColor(const QColor& c) {
    setObject(KTStringFromColor(c), CNStyleTextColor);
}
QString CNOverlayStyleDefaults::textFontName() const {
    return checkedObject(CNStyleTextFontName).toString();
}
void CNOverlayStyleDefaults::setTextFontName(const QString& n) {
    setObject(n, CNStyleTextFontName);
}
int CNOverlayStyleDefaults::textFontSize() const {
    return clampedInt(number(CNStyleTextFontSize));
}
void CNOverlayStyleDefaults::setTextFontSize(int s) {
    setObject(QVariant::fromValue<qint64>(s), CNStyleTextFontSize);
}
bool CNOverlayStyleDefaults::shadowOn() const {
    return flag(CNStyleShadowOn);
}
void CNOverlayStyleDefaults::setShadowOn(bool on) {
    setObject(on, CNStyleShadowOn);
}
QColor CNOverlayStyleDefaults::shadowColor() const {
    return KTColorFromString(checkedObject(CNStyleShadowColor).toString());
}
void CNOverlayStyleDefaults::setShadowColor(const QColor& c) {
    setObject(KTStringFromColor(c), CNStyleShadowColor);
}
float CNOverlayStyleDefaults::shadowBlurRadius() const {
    return static_cast<float>(number(CNStyleShadowRadius));
}
void CNOverlayStyleDefaults::setShadowBlurRadius(float r) {
    setObject(static_cast<double>(r), CNStyleShadowRadius);
}
QSizeF CNOverlayStyleDefaults::shadowOffset() const {
    return KTSizeFromString(checkedObject(CNStyleShadowOffset).toString());
}
void CNOverlayStyleDefaults::setShadowOffset(const QSizeF& o) {
    setObject(KTStringFromSize(o), CNStyleShadowOffset);
}
bool CNOverlayStyleDefaults::backgroundOn() const {
    return flag(CNStyleBackgroundOn);
}
void CNOverlayStyleDefaults::setBackgroundOn(bool on) {
    setObject(on, CNStyleBackgroundOn);
}
QColor CNOverlayStyleDefaults::backgroundColor() const {
    return KTColorFromString(checkedObject(CNStyleBackgroundColor).toString());
}
void CNOverlayStyleDefaults::setBackgroundColor(const QColor& c) {
    setObject(KTStringFromColor(c), CNStyleBackgroundColor);
}
bool CNOverlayStyleDefaults::backgroundRounded() const {
    return flag(CNStyleBackgroundRounded);
}
void CNOverlayStyleDefaults::setBackgroundRounded(bool r) {
    setObject(r, CNStyleBackgroundRounded);
}
float CNOverlayStyleDefaults::backgroundRadius() const {
    return static_cast<float>(number(CNStyleBackgroundRadius));
}
void CNOverlayStyleDefaults::setBackgroundRadius(float r) {
    setObject(static_cast<double>(r), CNStyleBackgroundRadius);
}
bool CNOverlayStyleDefaults::frameOn() const {
    return flag(CNStyleFrameOn);
}
void CNOverlayStyleDefaults::setFrameOn(bool on) {
    setObject(on, CNStyleFrameOn);
}
float CNOverlayStyleDefaults::frameWidth() const {
    return static_cast<float>(number(CNStyleFrameWidth));
}
void CNOverlayStyleDefaults::setFrameWidth(float w) {
    setObject(static_cast<double>(w), CNStyleFrameWidth);
}
int CNOverlayStyleDefaults::alignment() const {
    return clampedInt(number(CNStyleAlignment));
}
void CNOverlayStyleDefaults::setAlignment(int a) {
    setObject(QVariant::fromValue<qint64>(a), CNStyleAlignment);
}
// The fading intervals are stored in single precision and read back widened.
double CNOverlayStyleDefaults::fadingInInterval() const {
    return static_cast<float>(number(CNStyleFadingInInterval));
}
void CNOverlayStyleDefaults::setFadingInInterval(double i) {
    setObject(static_cast<double>(static_cast<float>(i)), CNStyleFadingInInterval);
}
double CNOverlayStyleDefaults::fadingOutInterval() const {
    return static_cast<float>(number(CNStyleFadingOutInterval));
}
void CNOverlayStyleDefaults::setFadingOutInterval(double i) {
    setObject(static_cast<double>(static_cast<float>(i)), CNStyleFadingOutInterval);
}
double CNOverlayStyleDefaults::fadingDelayInterval() const {
    return static_cast<float>(number(CNStyleFadingDelayInterval));
}
void CNOverlayStyleDefaults::setFadingDelayInterval(double i) {
    setObject(static_cast<double>(static_cast<float>(i)), CNStyleFadingDelayInterval);
}
float CNOverlayStyleDefaults::minAlpha() const {
    return static_cast<float>(number(CNStyleMinAlpha));
}
void CNOverlayStyleDefaults::setMinAlpha(float a) {
    setObject(static_cast<double>(a), CNStyleMinAlpha);
}
float CNOverlayStyleDefaults::maxAlpha() const {
    return static_cast<float>(number(CNStyleMaxAlpha));
}
void CNOverlayStyleDefaults::setMaxAlpha(float a) {
    setObject(static_cast<double>(a), CNStyleMaxAlpha);
}
