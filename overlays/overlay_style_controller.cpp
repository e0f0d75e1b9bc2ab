#include "overlays/overlay_style_controller.h"

#include "overlays/color_well.h"
#include "platform/core/localization.h"
#include "platform/core/log.h"
#include "platform/window/panel_window.h"
#include "settings/keys.h"
#include "settings/overlay_style.h"
#include "settings/user_defaults.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDialog>
#include <QFontDatabase>
#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QPointer>
#include <QSignalBlocker>
#include <QSlider>
#include <QVBoxLayout>

#include <cmath>
#include <utility>

namespace {

const QString kClassName = QStringLiteral("CNOverlayStyleController");

// Sliders hold whole steps, so the real value is steps divided by scale. The cast keeps the
// fraction: 25 steps at a scale of 10 give 2.5, where integer division would give 2.
double sliderValue(const QSlider* slider, int scale) {
    return slider->value() / static_cast<double>(scale);
}

void setSliderValue(QSlider* slider, double value, int scale) {
    const QSignalBlocker blocker(slider);
    slider->setValue(static_cast<int>(std::lround(value * scale)));
}

// Three significant digits without trailing zeros: 12.345 becomes "12.3" and 0.50 becomes "0.5".
QString numberText(double value) {
    return QString::number(value, 'g', 3);
}

// The whole percents of an alpha slider's position, in integers: a position of whole percents
// reads as that percent, whatever the binary value of the alpha it stands for.
QString percentText(const QSlider* slider) {
    return QString::number(slider->value() * 100 / CNOverlayStyleController::kAlphaScale);
}

// Serves the trace lines only; the model's setters get the bool itself.
QString flagText(bool on) {
    return on ? QStringLiteral("1") : QStringLiteral("0");
}

// Selects by item data, not by text or position. A tag the menu lacks makes findData return -1,
// which clears the selection, and selectedTag then reports -1.
void selectTag(QComboBox* menu, int tag) {
    const QSignalBlocker blocker(menu);
    menu->setCurrentIndex(menu->findData(tag));
}

// Returns -1 when nothing is selected. Callers must handle it before storing or combining the tag.
int selectedTag(const QComboBox* menu) {
    const QVariant tag = menu->currentData();
    return tag.isValid() ? tag.toInt() : -1;
}

// Shares its name with the member setEnabled, which hides it inside the class; the members
// therefore call it as ::setEnabled.
void setEnabled(const QList<QWidget*>& widgets, bool enabled) {
    for (QWidget* w : widgets) w->setEnabled(enabled);
}

// The box actions hang on clicked, which setChecked does not emit; the blocker holds back the
// toggled signal as well.
void setChecked(QCheckBox* box, bool on) {
    const QSignalBlocker blocker(box);
    box->setChecked(on);
}

}  // namespace

// Keep the sizes ascending: the menu is filled in this order, and preferencesChanged looks for the
// place of an extra size by walking up the items. The list is built on the first call and lives
// until the program ends, so the reference stays valid.
const QList<int>& CNOverlayTextFontSizes() {
    static const QList<int> sizes = {9,  10, 11, 12, 13, 14, 16, 18, 20, 22, 24,
                                     26, 28, 30, 32, 36, 40, 48, 56, 64, 72};
    return sizes;
}

// The window must be built first, since the title and the font menu filled by awakeFromNib need
// its widgets. No style is loaded here: the controls get their values in setupWithModelForKey.
CNOverlayStyleController::CNOverlayStyleController(const QString& title) {
    buildWindow();
    _window->setWindowTitle(title);
    _observers.add(CNPreferencesChangedNotification,
                   [this](const platform::Notification& n) { preferencesChanged(n); });
    awakeFromNib();
}

CNOverlayStyleController::~CNOverlayStyleController() {
    // The observer captures this and touches the widgets, so it has to go before they do.
    _observers.removeAll();
    // The dialog has no parent, so the controller owns it. Deleting it also deletes the child
    // controls and ends the connections that use it as their context.
    delete _window;
}

// The editor's grid as it is filled, a row at a time: a label on the right of the first
// column, the control in the second and the value field of a slider in the third.
struct CNOverlayStyleController::EditorRows {
    QWidget* window;
    QGridLayout* grid;
    int row = 0;

    QLabel* label(const char* text) const {
        auto* l = new QLabel(CNLocalizedString(text), window);
        l->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
        return l;
    }
    void add(QLabel* l, QWidget* control, QWidget* value = nullptr) {
        if (l) grid->addWidget(l, row, 0);
        grid->addWidget(control, row, 1);
        if (value) grid->addWidget(value, row, 2);
        ++row;
    }
    // A check box across the row.
    QCheckBox* check(const char* text) {
        auto* box = new QCheckBox(CNLocalizedString(text), window);
        grid->addWidget(box, row++, 0, 1, 3);
        return box;
    }
    void colorRow(const char* text, QLabel*& l, CNColorWell*& well) {
        l = label(text);
        well = new CNColorWell(window);
        add(l, well);
    }
    // A menu of `items` (title, tag); none for a menu filled later.
    void menuRow(const char* text, QLabel*& l, QComboBox*& menu,
                 const QList<std::pair<const char*, int>>& items = {}) {
        l = label(text);
        menu = new QComboBox(window);
        for (const auto& [title, tag] : items) menu->addItem(CNLocalizedString(title), tag);
        add(l, menu);
    }
    void sliderRow(const char* text, QLabel*& l, QSlider*& slider, QLabel*& value, int minimum, int maximum) {
        l = label(text);
        slider = new QSlider(Qt::Horizontal, window);
        slider->setRange(minimum, maximum);
        slider->setMinimumWidth(160);
        value = new QLabel(window);
        value->setMinimumWidth(40);
        value->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
        value->setFrameShape(QFrame::StyledPanel);
        add(l, slider, value);
    }
};

void CNOverlayStyleController::buildWindow() {
    _window = new QDialog;
    _window->setObjectName(QStringLiteral("CNOverlayStyleEditor"));
    auto* layout = new QVBoxLayout(_window);
    auto* grid = new QGridLayout;
    layout->addLayout(grid);
    EditorRows rows{_window, grid};
    buildTextRows(rows);
    buildShadowRows(rows);
    buildBackgroundRows(rows);
    buildAlignmentRows(rows);
    buildFadingRows(rows);
    connectControls();
}

void CNOverlayStyleController::buildTextRows(EditorRows& rows) {
    rows.colorRow(QT_TRANSLATE_NOOP("Localizable", "Text Color:"), _textColorLabel, _textColor);
    rows.menuRow(QT_TRANSLATE_NOOP("Localizable", "Font:"), _textFontNameLabel, _textFontName);
    rows.menuRow(QT_TRANSLATE_NOOP("Localizable", "Size:"), _textFontSizeLabel, _textFontSize);
    for (int size : CNOverlayTextFontSizes()) _textFontSize->addItem(QString::number(size), size);
}

void CNOverlayStyleController::buildShadowRows(EditorRows& rows) {
    _shadowOn = rows.check(QT_TRANSLATE_NOOP("Localizable", "Shadow"));
    rows.colorRow(QT_TRANSLATE_NOOP("Localizable", "Shadow Color:"), _shadowColorLabel, _shadowColor);
    rows.sliderRow(QT_TRANSLATE_NOOP("Localizable", "Blur Radius:"), _shadowBlurRadiusLabel,
                   _shadowBlurRadius, _shadowBlurRadiusValue, 0, 10 * kLengthScale);
    rows.sliderRow(QT_TRANSLATE_NOOP("Localizable", "Offset X:"), _shadowOffsetXLabel, _shadowOffsetX,
                   _shadowOffsetXValue, -10 * kLengthScale, 10 * kLengthScale);
    rows.sliderRow(QT_TRANSLATE_NOOP("Localizable", "Offset Y:"), _shadowOffsetYLabel, _shadowOffsetY,
                   _shadowOffsetYValue, -10 * kLengthScale, 10 * kLengthScale);
}

void CNOverlayStyleController::buildBackgroundRows(EditorRows& rows) {
    _backgroungOn = rows.check(QT_TRANSLATE_NOOP("Localizable", "Background"));
    rows.colorRow(QT_TRANSLATE_NOOP("Localizable", "Background Color:"), _backgroungColorLabel,
                  _backgroungColor);
    _backgroungRounded = rows.check(QT_TRANSLATE_NOOP("Localizable", "Rounded Corners"));
    rows.sliderRow(QT_TRANSLATE_NOOP("Localizable", "Radius:"), _backgroungRadiusLabel, _backgroungRadius,
                   _backgroungRadiusValue, 0, 40 * kLengthScale);
    _backgroungFrameOn = rows.check(QT_TRANSLATE_NOOP("Localizable", "Frame"));
    rows.sliderRow(QT_TRANSLATE_NOOP("Localizable", "Frame Width:"), _backgroungFrameWidthLabel,
                   _backgroungFrameWidth, _backgroungFrameWidthValue, 0, 10 * kLengthScale);
}

void CNOverlayStyleController::buildAlignmentRows(EditorRows& rows) {
    rows.menuRow(QT_TRANSLATE_NOOP("Localizable", "Vertical Alignment:"), _alignmentVerticalLabel,
                 _alignmentVertical,
                 {{QT_TRANSLATE_NOOP("Localizable", "Center"), 0x00},
                  {QT_TRANSLATE_NOOP("Localizable", "Top"), 0x10},
                  {QT_TRANSLATE_NOOP("Localizable", "Bottom"), 0x20}});
    rows.menuRow(QT_TRANSLATE_NOOP("Localizable", "Horizontal Alignment:"), _alignmentHorizontalLabel,
                 _alignmentHorizontal,
                 {{QT_TRANSLATE_NOOP("Localizable", "Center"), 0},
                  {QT_TRANSLATE_NOOP("Localizable", "Left"), 1},
                  {QT_TRANSLATE_NOOP("Localizable", "Right"), 2}});
}

void CNOverlayStyleController::buildFadingRows(EditorRows& rows) {
    rows.sliderRow(QT_TRANSLATE_NOOP("Localizable", "Fade In (sec.):"), _fadingInIntervalLabel,
                   _fadingInInterval, _fadingInIntervalValue, 0, 5 * kIntervalScale);
    rows.sliderRow(QT_TRANSLATE_NOOP("Localizable", "Fade Out (sec.):"), _fadingOutIntervalLabel,
                   _fadingOutInterval, _fadingOutIntervalValue, 0, 5 * kIntervalScale);
    rows.sliderRow(QT_TRANSLATE_NOOP("Localizable", "Stay Up (sec.):"), _fadingDelayIntervalLabel,
                   _fadingDelayInterval, _fadingDelayIntervalValue, 0, 10 * kIntervalScale);
    rows.sliderRow(QT_TRANSLATE_NOOP("Localizable", "Hidden Opacity (%):"), _minAlphaLabel, _minAlpha,
                   _minAlphaValue, 0, kAlphaScale);
    // The style keeps no shown opacity under a tenth (it would hide the overlay for good).
    rows.sliderRow(QT_TRANSLATE_NOOP("Localizable", "Shown Opacity (%):"), _maxAlphaLabel, _maxAlpha,
                   _maxAlphaValue, kAlphaScale / 10, kAlphaScale);
}

void CNOverlayStyleController::connectControls() {
    // The controls' actions, each given the control that changed.
    auto onColor = [this](CNColorWell* well, void (CNOverlayStyleController::*action)(QWidget*)) {
        QObject::connect(well, &CNColorWell::colorChanged, _window,
                         [this, well, action] { (this->*action)(well); });
    };
    auto onMenu = [this](QComboBox* menu, void (CNOverlayStyleController::*action)(QWidget*)) {
        QObject::connect(menu, &QComboBox::activated, _window,
                         [this, menu, action] { (this->*action)(menu); });
    };
    auto onBox = [this](QCheckBox* box, void (CNOverlayStyleController::*action)(QWidget*)) {
        QObject::connect(box, &QCheckBox::clicked, _window, [this, box, action] { (this->*action)(box); });
    };
    auto onSlider = [this](QSlider* s, void (CNOverlayStyleController::*action)(QWidget*)) {
        QObject::connect(s, &QSlider::valueChanged, _window, [this, s, action] { (this->*action)(s); });
    };
    using C = CNOverlayStyleController;
    onColor(_textColor, &C::changeTextColor);
    onMenu(_textFontName, &C::changeTextFontName);
    onMenu(_textFontSize, &C::changeTextFontSize);
    onBox(_shadowOn, &C::changeShadowOn);
    onColor(_shadowColor, &C::changeShadowColor);
    onSlider(_shadowBlurRadius, &C::changeShadowBlurRadius);
    onSlider(_shadowOffsetX, &C::changeShadowOffset);
    onSlider(_shadowOffsetY, &C::changeShadowOffset);
    onBox(_backgroungOn, &C::changeBackgroundOn);
    onColor(_backgroungColor, &C::changeBackgroundColor);
    onBox(_backgroungRounded, &C::changeBackgroundRounded);
    onSlider(_backgroungRadius, &C::changeBackgroundRadius);
    onBox(_backgroungFrameOn, &C::changeBackgroundFrameOn);
    onSlider(_backgroungFrameWidth, &C::changeBackgroundFrameWidth);
    onMenu(_alignmentVertical, &C::changeAlignment);
    onMenu(_alignmentHorizontal, &C::changeAlignment);
    onSlider(_fadingInInterval, &C::changeFadingInInterval);
    onSlider(_fadingOutInterval, &C::changeFadingOutInterval);
    onSlider(_fadingDelayInterval, &C::changeFadingDelayInterval);
    onSlider(_minAlpha, &C::changeMinAlpha);
    onSlider(_maxAlpha, &C::changeMaxAlpha);
}

// Fills the font menu. Sorting has to come before std::unique, which drops only neighbouring
// duplicates, and clearing first keeps a repeated call from doubling the list.
void CNOverlayStyleController::awakeFromNib() {
    QStringList families = QFontDatabase::families();
    std::sort(families.begin(), families.end());
    families.erase(std::unique(families.begin(), families.end()), families.end());
    const QSignalBlocker blocker(_textFontName);
    _textFontName->clear();
    _textFontName->addItems(families);
}

// Switches the editor to another style. The model is nullptr when the key names a style with no
// registered record; the controls then show defaults, while _key is still kept as the object of
// the notifications.
void CNOverlayStyleController::setupWithModelForKey(const QString& key) {
    _key = key;
    _model = CNOverlayStyleDefaults::overlayStyleDefaultsWithKey(key);
    syncWithModel();
}

// May be called again with a different owner: the earlier finished handler is dropped first, so
// that closing activates only the latest owner. This removes every connection to that signal,
// including any made elsewhere.
void CNOverlayStyleController::showWindow(QWidget* owner) {
    QPointer<QWidget> guard(owner);
    // Closing the editor gives the keys back to the window it was opened from.
    QObject::disconnect(_window, &QDialog::finished, nullptr, nullptr);
    // The QPointer turns null if the owner is destroyed while the editor is open, and the handler
    // then does nothing. A hidden owner window is left alone too.
    QObject::connect(_window, &QDialog::finished, _window, [guard] {
        if (QWidget* w = guard.data(); w && w->window()->isVisible()) w->window()->activateWindow();
    });
    platform::orderPanelFront(_window, owner);
}

// Loading the controls

void CNOverlayStyleController::syncWithModel() {
    const CNOverlayStyleDefaults* m = _model.get();
    // Without a record every control shows the values of an absent attribute.
    _textColor->setColor(m ? m->textColor() : QColor());
    {
        const QSignalBlocker blocker(_textFontName);
        _textFontName->setCurrentIndex(_textFontName->findText(m ? m->textFontName() : QString()));
    }
    selectTag(_textFontSize, m ? m->textFontSize() : 0);

    const bool shadowOn = m && m->shadowOn();
    setChecked(_shadowOn, shadowOn);
    _shadowGroupSetEnabled(shadowOn);
    _shadowColor->setColor(m ? m->shadowColor() : QColor());
    setSliderValue(_shadowBlurRadius, m ? m->shadowBlurRadius() : 0, kLengthScale);
    const QSizeF offset = m ? m->shadowOffset() : QSizeF();
    setSliderValue(_shadowOffsetX, offset.width(), kLengthScale);
    setSliderValue(_shadowOffsetY, offset.height(), kLengthScale);
    _shadowBlurRadiusValue->setText(numberText(sliderValue(_shadowBlurRadius, kLengthScale)));
    _shadowOffsetXValue->setText(numberText(sliderValue(_shadowOffsetX, kLengthScale)));
    _shadowOffsetYValue->setText(numberText(sliderValue(_shadowOffsetY, kLengthScale)));

    const bool rounded = m && m->backgroundRounded();
    setChecked(_backgroungRounded, rounded);
    _backgroundSliderSetEnabled(rounded);
    setSliderValue(_backgroungRadius, m ? m->backgroundRadius() : 0, kLengthScale);
    _backgroungRadiusValue->setText(numberText(sliderValue(_backgroungRadius, kLengthScale)));

    const bool frameOn = m && m->frameOn();
    setChecked(_backgroungFrameOn, frameOn);
    _backgroundFrameWidthSetEnabled(frameOn);
    setSliderValue(_backgroungFrameWidth, m ? m->frameWidth() : 0, kLengthScale);
    _backgroungFrameWidthValue->setText(numberText(sliderValue(_backgroungFrameWidth, kLengthScale)));

    const bool backgroundOn = m && m->backgroundOn();
    _backgroundGroupSetEnabled(backgroundOn);
    setChecked(_backgroungOn, backgroundOn);
    _backgroungColor->setColor(m ? m->backgroundColor() : QColor());

    const int alignment = m ? m->alignment() : 0;
    selectTag(_alignmentVertical, alignment & 0xF0);
    selectTag(_alignmentHorizontal, alignment & 0x0F);

    setSliderValue(_fadingInInterval, m ? m->fadingInInterval() : 0, kIntervalScale);
    setSliderValue(_fadingOutInterval, m ? m->fadingOutInterval() : 0, kIntervalScale);
    setSliderValue(_fadingDelayInterval, m ? m->fadingDelayInterval() : 0, kIntervalScale);
    _fadingInIntervalValue->setText(numberText(sliderValue(_fadingInInterval, kIntervalScale)));
    _fadingOutIntervalValue->setText(numberText(sliderValue(_fadingOutInterval, kIntervalScale)));
    _fadingDelayIntervalValue->setText(numberText(sliderValue(_fadingDelayInterval, kIntervalScale)));

    setSliderValue(_minAlpha, m ? m->minAlpha() : 0, kAlphaScale);
    _minAlphaValue->setText(percentText(_minAlpha));
    setSliderValue(_maxAlpha, m ? m->maxAlpha() : 0, kAlphaScale);
    _maxAlphaValue->setText(percentText(_maxAlpha));
}

// Enabling

QList<QWidget*> CNOverlayStyleController::shadowGroup() const {
    // The _shadowOn box is left out on purpose of use: it must stay clickable while the group is
    // disabled, or the shadow could not be turned on again.
    return {_shadowColor,           _shadowColorLabel,   _shadowBlurRadius,   _shadowBlurRadiusLabel,
            _shadowBlurRadiusValue, _shadowOffsetX,      _shadowOffsetXLabel, _shadowOffsetXValue,
            _shadowOffsetY,         _shadowOffsetYLabel, _shadowOffsetYValue};
}

QList<QWidget*> CNOverlayStyleController::backgroundRadiusRow() const {
    return {_backgroungRadius, _backgroungRadiusLabel, _backgroungRadiusValue};
}

QList<QWidget*> CNOverlayStyleController::backgroundFrameWidthRow() const {
    return {_backgroungFrameWidth, _backgroungFrameWidthLabel, _backgroungFrameWidthValue};
}

// Enables or disables the whole editor. Controls that depend on a check box are handled after the
// plain list, so that enabling the editor does not wake the shadow controls while the shadow box
// is off.
void CNOverlayStyleController::setEnabled(bool enabled) {
    _enabled = enabled;
    ::setEnabled({_textColor,
                  _textColorLabel,
                  _textFontName,
                  _textFontNameLabel,
                  _textFontSize,
                  _textFontSizeLabel,
                  _alignmentVertical,
                  _alignmentVerticalLabel,
                  _alignmentHorizontal,
                  _alignmentHorizontalLabel,
                  _fadingInInterval,
                  _fadingInIntervalLabel,
                  _fadingInIntervalValue,
                  _fadingOutInterval,
                  _fadingOutIntervalLabel,
                  _fadingOutIntervalValue,
                  _fadingDelayInterval,
                  _fadingDelayIntervalLabel,
                  _fadingDelayIntervalValue,
                  _minAlpha,
                  _minAlphaLabel,
                  _minAlphaValue,
                  _maxAlpha,
                  _maxAlphaLabel,
                  _maxAlphaValue,
                  _shadowOn},
                 enabled);
    _shadowGroupSetEnabled(enabled && _shadowOn->isChecked());
    _backgroungOn->setEnabled(enabled);
    _backgroundGroupSetEnabled(enabled && _backgroungOn->isChecked());
}

void CNOverlayStyleController::_shadowGroupSetEnabled(bool enabled) {
    ::setEnabled(shadowGroup(), enabled);
}

// Works from the outside in: the rounded and frame boxes follow the background, and their rows
// need both the background and their own box. The checks are only read, never changed, so turning
// the background off and on brings the rows back as they were.
void CNOverlayStyleController::_backgroundGroupSetEnabled(bool enabled) {
    ::setEnabled({_backgroungColor, _backgroungColorLabel, _backgroungRounded}, enabled);
    _backgroundSliderSetEnabled(enabled && _backgroungRounded->isChecked());
    _backgroungFrameOn->setEnabled(enabled);
    _backgroundFrameWidthSetEnabled(enabled && _backgroungFrameOn->isChecked());
}

void CNOverlayStyleController::_backgroundSliderSetEnabled(bool enabled) {
    ::setEnabled(backgroundRadiusRow(), enabled);
}

void CNOverlayStyleController::_backgroundFrameWidthSetEnabled(bool enabled) {
    ::setEnabled(backgroundFrameWidthRow(), enabled);
}

// The font-size minimum raises the style's size

void CNOverlayStyleController::preferencesChanged(const platform::Notification& notification) {
    // Also drops the notifications this controller posts itself, since those carry the style key
    // as their object.
    if (!notification.isObject(CNOverlayTextFontSizeMin)) return;
    const int minimum =
        static_cast<int>(CNUserDefaults::standardUserDefaults()->integerForKey(CNOverlayTextFontSizeMin));
    // Only ever raises the size. With nothing selected the tag is -1, so a minimum of 0 or more
    // goes on to be applied.
    if (minimum <= selectedTag(_textFontSize)) return;
    if (_textFontSize->findData(minimum) < 0) {
        // A size the menu does not offer gets an item of its own, in order, so that the style
        // takes the minimum rather than no size at all.
        int index = 0;
        while (index < _textFontSize->count() && _textFontSize->itemData(index).toInt() < minimum) ++index;
        // For a minimum of 15 the walk passes 9 to 14 and stops at index 6, so 15 goes in just
        // before 16. The blocker hides any index change the insertion causes.
        const QSignalBlocker blocker(_textFontSize);
        _textFontSize->insertItem(index, QString::number(minimum), minimum);
    }
    selectTag(_textFontSize, minimum);
    // selectTag sends no signal the action listens to, so the action is called directly to store
    // and announce the new size.
    changeTextFontSize(_textFontSize);
}

// The actions

void CNOverlayStyleController::announce(const QString& attribute, const QString& value) {
    // Passing all four texts to one arg call fills the places in a single pass, so a value that
    // itself contains something like "%1" is not expanded.
    CN_TRACE(QStringLiteral("%1: %2 of %3 changed to: %4").arg(kClassName, attribute, _key, value));
}

namespace {

// Step 4 of every action.
void postChange(const QString& styleKey, const QString& attribute) {
    // The object says which style key changed and the user info which attribute, entered under its
    // own name so that an observer can test for it by key.
    platform::NotificationCenter::defaultCenter().postNotificationName(
        CNPreferencesChangedNotification, styleKey, QVariantMap{{attribute, attribute}});
}

}  // namespace

// Stores first and posts second, so that an observer reading the style in response sees the new
// value. Without a model nothing is stored, but the notification still goes out. The do/while
// wrapper makes the macro a single statement; it uses _model and _key and so works only inside
// members.
#define CN_STYLE_WRITE(attribute, setter, value) \
    do {                                         \
        if (_model) _model->setter(value);       \
        postChange(_key, attribute);             \
    } while (0)

// The pattern of all the actions: read the control, trace, update what depends on it, then store
// and post. The sender is unused except in changeShadowOffset.
void CNOverlayStyleController::changeTextColor(QWidget*) {
    const QColor color = _textColor->color();
    announce(CNStyleTextColor, KTStringFromColor(color));
    CN_STYLE_WRITE(CNStyleTextColor, setTextColor, color);
}

void CNOverlayStyleController::changeTextFontName(QWidget*) {
    const QString name = _textFontName->currentText();
    announce(CNStyleTextFontName, name);
    CN_STYLE_WRITE(CNStyleTextFontName, setTextFontName, name);
}

// Runs from the menu and also from preferencesChanged.
void CNOverlayStyleController::changeTextFontSize(QWidget*) {
    const int size = selectedTag(_textFontSize);
    if (size < 0) return;  // no item selected: nothing to store
    announce(CNStyleTextFontSize, QString::number(size));
    CN_STYLE_WRITE(CNStyleTextFontSize, setTextFontSize, size);
}

void CNOverlayStyleController::changeShadowOn(QWidget*) {
    const bool on = _shadowOn->isChecked();
    announce(CNStyleShadowOn, flagText(on));
    _shadowGroupSetEnabled(on);
    CN_STYLE_WRITE(CNStyleShadowOn, setShadowOn, on);
}

void CNOverlayStyleController::changeShadowColor(QWidget*) {
    const QColor color = _shadowColor->color();
    announce(CNStyleShadowColor, KTStringFromColor(color));
    CN_STYLE_WRITE(CNStyleShadowColor, setShadowColor, color);
}

// The three uses differ in precision: a radius of 1.28 would be traced as 1.3, shown as 1.28 and
// stored as the nearest float.
void CNOverlayStyleController::changeShadowBlurRadius(QWidget*) {
    const double radius = sliderValue(_shadowBlurRadius, kLengthScale);
    announce(CNStyleShadowRadius, QString::asprintf("%.2g", radius));
    _shadowBlurRadiusValue->setText(numberText(radius));
    CN_STYLE_WRITE(CNStyleShadowRadius, setShadowBlurRadius, static_cast<float>(radius));
}

// Width and height form one attribute, so both sliders are read whichever one moved. With X
// dragged to 3 while Y stands at -2, the style gets (3, -2) and only the X label is rewritten.
void CNOverlayStyleController::changeShadowOffset(QWidget* sender) {
    const QSizeF offset(sliderValue(_shadowOffsetX, kLengthScale), sliderValue(_shadowOffsetY, kLengthScale));
    announce(CNStyleShadowOffset, QString::asprintf("(%.2g, %.2g)", offset.width(), offset.height()));
    if (sender == _shadowOffsetX) _shadowOffsetXValue->setText(numberText(offset.width()));
    if (sender == _shadowOffsetY) _shadowOffsetYValue->setText(numberText(offset.height()));
    CN_STYLE_WRITE(CNStyleShadowOffset, setShadowOffset, offset);
}

void CNOverlayStyleController::changeBackgroundOn(QWidget*) {
    const bool on = _backgroungOn->isChecked();
    announce(CNStyleBackgroundOn, flagText(on));
    // Reads the rounded and frame boxes again, so their rows come back only where those boxes are
    // checked.
    _backgroundGroupSetEnabled(on);
    CN_STYLE_WRITE(CNStyleBackgroundOn, setBackgroundOn, on);
}

void CNOverlayStyleController::changeBackgroundColor(QWidget*) {
    const QColor color = _backgroungColor->color();
    announce(CNStyleBackgroundColor, KTStringFromColor(color));
    CN_STYLE_WRITE(CNStyleBackgroundColor, setBackgroundColor, color);
}

void CNOverlayStyleController::changeBackgroundRounded(QWidget*) {
    const bool on = _backgroungRounded->isChecked();
    announce(CNStyleBackgroundRounded, flagText(on));
    // The box's own state is enough here: it is disabled while the background is off, and a
    // disabled box cannot be clicked.
    _backgroundSliderSetEnabled(on);
    CN_STYLE_WRITE(CNStyleBackgroundRounded, setBackgroundRounded, on);
}

void CNOverlayStyleController::changeBackgroundRadius(QWidget*) {
    const double radius = sliderValue(_backgroungRadius, kLengthScale);
    announce(CNStyleBackgroundRadius, QString::asprintf("%.2g", radius));
    _backgroungRadiusValue->setText(numberText(radius));
    CN_STYLE_WRITE(CNStyleBackgroundRadius, setBackgroundRadius, static_cast<float>(radius));
}

// Like changeBackgroundRounded, relies on the frame box being clickable only while the background
// group is enabled.
void CNOverlayStyleController::changeBackgroundFrameOn(QWidget*) {
    const bool on = _backgroungFrameOn->isChecked();
    announce(CNStyleFrameOn, flagText(on));
    _backgroundFrameWidthSetEnabled(on);
    CN_STYLE_WRITE(CNStyleFrameOn, setFrameOn, on);
}

void CNOverlayStyleController::changeBackgroundFrameWidth(QWidget*) {
    const double width = sliderValue(_backgroungFrameWidth, kLengthScale);
    announce(CNStyleFrameWidth, QString::asprintf("%.2g", width));
    _backgroungFrameWidthValue->setText(numberText(width));
    CN_STYLE_WRITE(CNStyleFrameWidth, setFrameWidth, static_cast<float>(width));
}

// Rebuilds the whole number from both menus whichever one changed. An empty menu gives -1, which
// has all bits set and would swamp the OR, so it is raised to 0, Center. Top and Right give 0x10 |
// 0x02 | 0x100 = 0x112, traced as 274.
void CNOverlayStyleController::changeAlignment(QWidget*) {
    // The editor always places the overlay relative to its parent window (0x100).
    const int alignment =
        std::max(0, selectedTag(_alignmentVertical)) | std::max(0, selectedTag(_alignmentHorizontal)) | 0x100;
    announce(CNStyleAlignment, QString::number(alignment));
    CN_STYLE_WRITE(CNStyleAlignment, setAlignment, alignment);
}

// The three interval actions pass a double straight on, because their setters take one; the length
// and alpha actions narrow to float.
void CNOverlayStyleController::changeFadingInInterval(QWidget*) {
    const double interval = sliderValue(_fadingInInterval, kIntervalScale);
    announce(CNStyleFadingInInterval, QString::asprintf("%.2g", interval));
    _fadingInIntervalValue->setText(numberText(interval));
    CN_STYLE_WRITE(CNStyleFadingInInterval, setFadingInInterval, interval);
}

void CNOverlayStyleController::changeFadingOutInterval(QWidget*) {
    const double interval = sliderValue(_fadingOutInterval, kIntervalScale);
    announce(CNStyleFadingOutInterval, QString::asprintf("%.2g", interval));
    _fadingOutIntervalValue->setText(numberText(interval));
    CN_STYLE_WRITE(CNStyleFadingOutInterval, setFadingOutInterval, interval);
}

void CNOverlayStyleController::changeFadingDelayInterval(QWidget*) {
    const double interval = sliderValue(_fadingDelayInterval, kIntervalScale);
    announce(CNStyleFadingDelayInterval, QString::asprintf("%.2g", interval));
    _fadingDelayIntervalValue->setText(numberText(interval));
    CN_STYLE_WRITE(CNStyleFadingDelayInterval, setFadingDelayInterval, interval);
}

void CNOverlayStyleController::changeMinAlpha(QWidget*) {
    const float alpha = static_cast<float>(sliderValue(_minAlpha, kAlphaScale));
    announce(CNStyleMinAlpha, QString::asprintf("%.2g", alpha));
    _minAlphaValue->setText(percentText(_minAlpha));
    CN_STYLE_WRITE(CNStyleMinAlpha, setMinAlpha, alpha);
}

void CNOverlayStyleController::changeMaxAlpha(QWidget*) {
    const float alpha = static_cast<float>(sliderValue(_maxAlpha, kAlphaScale));
    announce(CNStyleMaxAlpha, QString::asprintf("%.2g", alpha));
    _maxAlphaValue->setText(percentText(_maxAlpha));
    CN_STYLE_WRITE(CNStyleMaxAlpha, setMaxAlpha, alpha);
}

#undef CN_STYLE_WRITE
