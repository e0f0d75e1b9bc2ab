#pragma once
// Overlay styles: named records of drawing attributes kept in the settings, with the user's
// edits ("CNOverlayStyles") over the registered records ("CNOverlayDefaultStyles"). A style key
// ("CNFeedbackOverlayStyle", ...) is a settings key whose value names a record.
//
// CNOverlayStyleDefaults holds only the resolved style name: every read sees the current
// settings. The typed getters check each value against its attribute's type and range (a
// number of seconds, an alpha from 0 to 1, a colour string, ...): a value that is not one, in the
// user's record, gives the registered record's value, and a bad registered value the built-in
// default; each bad value is logged once. Main thread only.

#include <QColor>
#include <QSizeF>
#include <QString>
#include <QVariant>

#include <memory>

// Attribute keys of a style record (also the user-info key announcing an edit).
inline const QString CNStyleTextColor = QStringLiteral("TextColor");
inline const QString CNStyleTextFontName = QStringLiteral("TextFontName");
inline const QString CNStyleTextFontSize = QStringLiteral("TextFontSize");
inline const QString CNStyleShadowOn = QStringLiteral("ShadowOn");
inline const QString CNStyleShadowColor = QStringLiteral("ShadowColor");
inline const QString CNStyleShadowRadius = QStringLiteral("ShadowRadius");
inline const QString CNStyleShadowOffset = QStringLiteral("ShadowOffset");
inline const QString CNStyleBackgroundOn = QStringLiteral("BackgroundOn");
inline const QString CNStyleBackgroundColor = QStringLiteral("BackgroundColor");
inline const QString CNStyleBackgroundRounded = QStringLiteral("BackgroundRounded");
inline const QString CNStyleBackgroundRadius = QStringLiteral("BackgroundRadius");
inline const QString CNStyleFrameOn = QStringLiteral("FrameOn");
inline const QString CNStyleFrameWidth = QStringLiteral("FrameWidth");
inline const QString CNStyleAlignment = QStringLiteral("Alignment");
inline const QString CNStyleFadingInInterval = QStringLiteral("FadingInInterval");
inline const QString CNStyleFadingOutInterval = QStringLiteral("FadingOutInterval");
inline const QString CNStyleFadingDelayInterval = QStringLiteral("FadingDelayInterval");
inline const QString CNStyleMinAlpha = QStringLiteral("MinAlpha");
inline const QString CNStyleMaxAlpha = QStringLiteral("MaxAlpha");

// Colour text form "%g %g %g %g" (red, green, blue, alpha, 0..1) and size form "%g %g",
// always with a point as decimal separator. An invalid QColor stands for "none".
QColor KTColorFromString(const QString& string);
QString KTStringFromColor(const QColor& color);
QSizeF KTSizeFromString(const QString& string);
QString KTStringFromSize(const QSizeF& size);

class CNOverlayStyleDefaults {
  public:
    // A model for `styleKey`, or nullptr when the style it names has no registered record.
    static std::unique_ptr<CNOverlayStyleDefaults> overlayStyleDefaultsWithKey(const QString& styleKey);

    // The resolved style name (not the style key).
    QString key() const { return _key; }

    // The user's value of `attribute`, else the registered one, else an invalid QVariant.
    QVariant objectForKey(const QString& attribute) const;
    // Stores `value` in the user's record of this style (never in the registered one).
    void setObject(const QVariant& value, const QString& attribute);
    // Does nothing and returns false.
    bool synchronize() { return false; }

    QColor textColor() const;
    void setTextColor(const QColor& color);
    QString textFontName() const;
    void setTextFontName(const QString& name);
    int textFontSize() const;
    void setTextFontSize(int size);
    bool shadowOn() const;
    void setShadowOn(bool on);
    QColor shadowColor() const;
    void setShadowColor(const QColor& color);
    float shadowBlurRadius() const;
    void setShadowBlurRadius(float radius);
    QSizeF shadowOffset() const;
    void setShadowOffset(const QSizeF& offset);
    bool backgroundOn() const;
    void setBackgroundOn(bool on);
    QColor backgroundColor() const;
    void setBackgroundColor(const QColor& color);
    bool backgroundRounded() const;
    void setBackgroundRounded(bool rounded);
    float backgroundRadius() const;
    void setBackgroundRadius(float radius);
    bool frameOn() const;
    void setFrameOn(bool on);
    float frameWidth() const;
    void setFrameWidth(float width);
    int alignment() const;
    void setAlignment(int alignment);
    double fadingInInterval() const;
    void setFadingInInterval(double interval);
    double fadingOutInterval() const;
    void setFadingOutInterval(double interval);
    double fadingDelayInterval() const;
    void setFadingDelayInterval(double interval);
    float minAlpha() const;
    void setMinAlpha(float alpha);
    float maxAlpha() const;
    void setMaxAlpha(float alpha);

  private:
    explicit CNOverlayStyleDefaults(const QString& name) : _key(name) {}
    // The value of `attribute` that passes its check (see the header comment).
    QVariant checkedObject(const QString& attribute) const;
    double number(const QString& attribute) const;
    bool flag(const QString& attribute) const;

    QString _key;
};
