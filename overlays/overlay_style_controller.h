#pragma once
// CNOverlayStyleController: the editor of one overlay style, a window of controls for the 19
// attributes of the style. Every change of a control is written to the style store at once and
// announced with "CNPreferencesChangedNotification" (object: the style key; user info: the
// attribute key under itself), so that the overlays of that style restyle themselves while the
// editor is up. Controls whose attribute is switched off (shadow, background, rounding, frame)
// are greyed out. Raising "CNOverlayTextFontSizeMin" above the style's text size raises the
// style's size with it.
//
// The controller owns its window; the controls are the window's children. Main thread only.

#include "platform/core/notification_center.h"

#include <QString>

#include <memory>

class CNColorWell;
class CNOverlayStyleDefaults;
class QCheckBox;
class QComboBox;
class QDialog;
class QLabel;
class QSlider;
class QWidget;

class CNOverlayStyleController {
  public:
    // An editor titled `title`, with no style yet; its font menu lists the system's families.
    explicit CNOverlayStyleController(const QString& title = QString());
    ~CNOverlayStyleController();
    CNOverlayStyleController(const CNOverlayStyleController&) = delete;
    CNOverlayStyleController& operator=(const CNOverlayStyleController&) = delete;

    // Fills the font menu with the system's font families, sorted.
    void awakeFromNib();
    // Binds the editor to `key` (a style key) and loads the controls from the style.
    void setupWithModelForKey(const QString& key);
    // Loads every control from the style store.
    void syncWithModel();
    // Enables or disables the whole editor (the switched-off groups stay disabled).
    void setEnabled(bool enabled);
    bool isEnabled() const { return _enabled; }
    QString key() const { return _key; }
    CNOverlayStyleDefaults* model() const { return _model.get(); }

    // The editor's window (owned); shown above `owner`'s window by showWindow.
    QDialog* window() const { return _window; }
    void showWindow(QWidget* owner);

    void preferencesChanged(const platform::Notification& notification);

    // The actions, one per control (the shadow offset and the alignment have two controls).
    void changeTextColor(QWidget* sender);
    void changeTextFontName(QWidget* sender);
    void changeTextFontSize(QWidget* sender);
    void changeShadowOn(QWidget* sender);
    void changeShadowColor(QWidget* sender);
    void changeShadowBlurRadius(QWidget* sender);
    void changeShadowOffset(QWidget* sender);
    void changeBackgroundOn(QWidget* sender);
    void changeBackgroundColor(QWidget* sender);
    void changeBackgroundRounded(QWidget* sender);
    void changeBackgroundRadius(QWidget* sender);
    void changeBackgroundFrameOn(QWidget* sender);
    void changeBackgroundFrameWidth(QWidget* sender);
    void changeAlignment(QWidget* sender);
    void changeFadingInInterval(QWidget* sender);
    void changeFadingOutInterval(QWidget* sender);
    void changeFadingDelayInterval(QWidget* sender);
    void changeMinAlpha(QWidget* sender);
    void changeMaxAlpha(QWidget* sender);

    // Controls, for the preferences panel's tests and screenshots.
    CNColorWell* textColorWell() const { return _textColor; }
    QComboBox* textFontNameMenu() const { return _textFontName; }
    QComboBox* textFontSizeMenu() const { return _textFontSize; }
    QCheckBox* shadowOnBox() const { return _shadowOn; }
    CNColorWell* shadowColorWell() const { return _shadowColor; }
    QSlider* shadowBlurRadiusSlider() const { return _shadowBlurRadius; }
    QSlider* shadowOffsetXSlider() const { return _shadowOffsetX; }
    QSlider* shadowOffsetYSlider() const { return _shadowOffsetY; }
    QLabel* shadowOffsetXField() const { return _shadowOffsetXValue; }
    QLabel* shadowOffsetYField() const { return _shadowOffsetYValue; }
    QCheckBox* backgroundOnBox() const { return _backgroungOn; }
    CNColorWell* backgroundColorWell() const { return _backgroungColor; }
    QCheckBox* backgroundRoundedBox() const { return _backgroungRounded; }
    QSlider* backgroundRadiusSlider() const { return _backgroungRadius; }
    QCheckBox* backgroundFrameOnBox() const { return _backgroungFrameOn; }
    QSlider* backgroundFrameWidthSlider() const { return _backgroungFrameWidth; }
    QComboBox* alignmentVerticalMenu() const { return _alignmentVertical; }
    QComboBox* alignmentHorizontalMenu() const { return _alignmentHorizontal; }
    QSlider* fadingInIntervalSlider() const { return _fadingInInterval; }
    QSlider* minAlphaSlider() const { return _minAlpha; }
    QSlider* maxAlphaSlider() const { return _maxAlpha; }
    QLabel* minAlphaField() const { return _minAlphaValue; }
    QLabel* maxAlphaField() const { return _maxAlphaValue; }
    // The eleven controls of the shadow group, the rows of the background group.
    QList<QWidget*> shadowGroup() const;
    QList<QWidget*> backgroundRadiusRow() const;
    QList<QWidget*> backgroundFrameWidthRow() const;

    // Slider positions per unit of the attribute (the sliders hold integers).
    static constexpr int kLengthScale = 10;     // radii, offsets, widths: tenths of a point
    static constexpr int kIntervalScale = 100;  // fading intervals: hundredths of a second
    static constexpr int kAlphaScale = 1000;    // alpha bounds: thousandths

  private:
    // The window, built a group of rows at a time, and its controls' actions.
    struct EditorRows;
    void buildWindow();
    void buildTextRows(EditorRows& rows);
    void buildShadowRows(EditorRows& rows);
    void buildBackgroundRows(EditorRows& rows);
    void buildAlignmentRows(EditorRows& rows);
    void buildFadingRows(EditorRows& rows);
    void connectControls();
    // Steps 2 and 4 of every action: the trace line and the announcement.
    void announce(const QString& attribute, const QString& value);
    void _shadowGroupSetEnabled(bool enabled);
    void _backgroundGroupSetEnabled(bool enabled);
    void _backgroundSliderSetEnabled(bool enabled);
    void _backgroundFrameWidthSetEnabled(bool enabled);

    CNColorWell* _textColor = nullptr;
    QLabel* _textColorLabel = nullptr;
    QComboBox* _textFontName = nullptr;
    QLabel* _textFontNameLabel = nullptr;
    QComboBox* _textFontSize = nullptr;
    QLabel* _textFontSizeLabel = nullptr;
    QCheckBox* _shadowOn = nullptr;
    CNColorWell* _shadowColor = nullptr;
    QLabel* _shadowColorLabel = nullptr;
    QSlider* _shadowBlurRadius = nullptr;
    QLabel* _shadowBlurRadiusLabel = nullptr;
    QLabel* _shadowBlurRadiusValue = nullptr;
    QSlider* _shadowOffsetX = nullptr;
    QLabel* _shadowOffsetXLabel = nullptr;
    QLabel* _shadowOffsetXValue = nullptr;
    QSlider* _shadowOffsetY = nullptr;
    QLabel* _shadowOffsetYLabel = nullptr;
    QLabel* _shadowOffsetYValue = nullptr;
    QCheckBox* _backgroungOn = nullptr;
    CNColorWell* _backgroungColor = nullptr;
    QLabel* _backgroungColorLabel = nullptr;
    QCheckBox* _backgroungRounded = nullptr;
    QSlider* _backgroungRadius = nullptr;
    QLabel* _backgroungRadiusLabel = nullptr;
    QLabel* _backgroungRadiusValue = nullptr;
    QCheckBox* _backgroungFrameOn = nullptr;
    QSlider* _backgroungFrameWidth = nullptr;
    QLabel* _backgroungFrameWidthLabel = nullptr;
    QLabel* _backgroungFrameWidthValue = nullptr;
    QComboBox* _alignmentVertical = nullptr;
    QLabel* _alignmentVerticalLabel = nullptr;
    QComboBox* _alignmentHorizontal = nullptr;
    QLabel* _alignmentHorizontalLabel = nullptr;
    QSlider* _fadingInInterval = nullptr;
    QLabel* _fadingInIntervalLabel = nullptr;
    QLabel* _fadingInIntervalValue = nullptr;
    QSlider* _fadingOutInterval = nullptr;
    QLabel* _fadingOutIntervalLabel = nullptr;
    QLabel* _fadingOutIntervalValue = nullptr;
    QSlider* _fadingDelayInterval = nullptr;
    QLabel* _fadingDelayIntervalLabel = nullptr;
    QLabel* _fadingDelayIntervalValue = nullptr;
    QSlider* _minAlpha = nullptr;
    QLabel* _minAlphaLabel = nullptr;
    QLabel* _minAlphaValue = nullptr;
    QSlider* _maxAlpha = nullptr;
    QLabel* _maxAlphaLabel = nullptr;
    QLabel* _maxAlphaValue = nullptr;
    QString _key;
    std::unique_ptr<CNOverlayStyleDefaults> _model;

    QDialog* _window = nullptr;
    bool _enabled = true;
    platform::Observers _observers;
};

// The font sizes the size menus offer (the style editors' and the preferences' minimum).
const QList<int>& CNOverlayTextFontSizes();
