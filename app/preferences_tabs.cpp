// CNPreferencesController, the tabs: the six tabs' controls, laid out. What each control
// writes is in the settings table (preferences_controller.cpp); the controls outside it are
// connected here.

#include "app/preferences_controller.h"

#include "overlays/overlay_style_controller.h"
#include "platform/core/localization.h"
#include "settings/overlay_style.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QDialog>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QIntValidator>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QRadioButton>
#include <QSlider>
#include <QSpinBox>
#include <QVBoxLayout>

namespace {

struct TaggedItem {
    const char* title;
    int tag;
};

QComboBox* tagPopUp(std::initializer_list<TaggedItem> items, QWidget* parent) {
    auto* popUp = new QComboBox(parent);
    for (const TaggedItem& item : items) popUp->addItem(CNLocalizedString(item.title), item.tag);
    return popUp;
}

void addRadioCell(QButtonGroup* group, const TaggedItem& cell, QWidget* parent, QLayout* layout) {
    auto* button = new QRadioButton(CNLocalizedString(cell.title), parent);
    group->addButton(button, cell.tag);
    layout->addWidget(button);
}

QButtonGroup* radioMatrix(std::initializer_list<TaggedItem> cells, QWidget* parent, QLayout* layout) {
    auto* group = new QButtonGroup(parent);
    for (const TaggedItem& cell : cells) addRadioCell(group, cell, parent, layout);
    return group;
}

QCheckBox* checkBox(const char* title, QWidget* parent, QLayout* layout) {
    auto* box = new QCheckBox(CNLocalizedString(title), parent);
    layout->addWidget(box);
    return box;
}

// A row of a label and controls.
QHBoxLayout* row(const char* title, QWidget* parent, QBoxLayout* layout, QLabel** label = nullptr) {
    auto* line = new QHBoxLayout;
    auto* l = new QLabel(CNLocalizedString(title), parent);
    line->addWidget(l);
    layout->addLayout(line);
    if (label) *label = l;
    return line;
}

}  // namespace

QWidget* CNPreferencesController::buildMovieTab() {
    auto* tab = new QWidget;
    auto* layout = new QVBoxLayout(tab);
    _movieAutofetchSubtitles =
        checkBox(QT_TRANSLATE_NOOP("Localizable", "Load subtitles found beside the movie"), tab, layout);
    auto* sizeRow = row(QT_TRANSLATE_NOOP("Localizable", "Movie size:"), tab, layout);
    _movieDefaultSize = tagPopUp({{QT_TRANSLATE_NOOP("Localizable", "Half Size"), 0},
                                  {QT_TRANSLATE_NOOP("Localizable", "Normal Size"), 1},
                                  {QT_TRANSLATE_NOOP("Localizable", "Double Size"), 2},
                                  {QT_TRANSLATE_NOOP("Localizable", "Fit Screen"), 3},
                                  {QT_TRANSLATE_NOOP("Localizable", "Fit Width"), 4},
                                  {QT_TRANSLATE_NOOP("Localizable", "Fit Height"), 5}},
                                 tab);
    sizeRow->addWidget(_movieDefaultSize, 1);
    _movieShowController = checkBox(QT_TRANSLATE_NOOP("Localizable", "Show the controller bar"), tab, layout);
    auto* jumpRow = row(QT_TRANSLATE_NOOP("Localizable", "Jump interval (sec.):"), tab, layout);
    _jumpInterval = new QLineEdit(tab);
    _jumpInterval->setValidator(new QIntValidator(_jumpInterval));
    _jumpInterval->setMaximumWidth(80);
    _jumpIntervalStepper = new QSpinBox(tab);
    _jumpIntervalStepper->setRange(kJumpIntervalMinimum, kJumpIntervalMaximum);
    _jumpIntervalStepper->setButtonSymbols(QAbstractSpinBox::UpDownArrows);
    _jumpIntervalStepper->setFixedWidth(22);
    jumpRow->addWidget(_jumpInterval);
    jumpRow->addWidget(_jumpIntervalStepper);
    jumpRow->addStretch(1);
    QObject::connect(_jumpInterval, &QLineEdit::textEdited, _window.get(),
                     [this] { controlTextDidChange(); });
    QObject::connect(_jumpInterval, &QLineEdit::editingFinished, _window.get(),
                     [this] { jumpIntervalEditingFinished(); });
    QObject::connect(_jumpIntervalStepper, &QSpinBox::valueChanged, _window.get(),
                     [this] { changeJumpInterval(_jumpIntervalStepper); });
    _volumeSave = checkBox(QT_TRANSLATE_NOOP("Localizable", "Remember the volume"), tab, layout);
    _movieHideOnDeactivate = checkBox(
        QT_TRANSLATE_NOOP("Localizable", "Hide the player while another application is active"), tab, layout);
    _moviePauseOnDeactivate = checkBox(
        QT_TRANSLATE_NOOP("Localizable", "Pause while the player is in the background"), tab, layout);
    _movieResume =
        checkBox(QT_TRANSLATE_NOOP("Localizable", "Resume movies where they were left"), tab, layout);
    auto* layerRow = row(QT_TRANSLATE_NOOP("Localizable", "Window level:"), tab, layout);
    _mainWindowLayer = tagPopUp({{QT_TRANSLATE_NOOP("Localizable", "Normal"), 0},
                                 {QT_TRANSLATE_NOOP("Localizable", "Floating"), 3},
                                 {QT_TRANSLATE_NOOP("Localizable", "Above Everything"), 1000}},
                                tab);
    layerRow->addWidget(_mainWindowLayer, 1);
    auto* launch =
        new QGroupBox(CNLocalizedString(QT_TRANSLATE_NOOP("Localizable", "When started without files")), tab);
    auto* launchLayout = new QVBoxLayout(launch);
    _movieOpenSavedPlaylist = radioMatrix({{QT_TRANSLATE_NOOP("Localizable", "Resume the last playlist"), 1},
                                           {QT_TRANSLATE_NOOP("Localizable", "Show the Open panel"), 2},
                                           {QT_TRANSLATE_NOOP("Localizable", "Do nothing"), 0}},
                                          launch, launchLayout);
    layout->addWidget(launch);
    layout->addStretch(1);
    return tab;
}

QWidget* CNPreferencesController::buildPlaylistTab() {
    auto* tab = new QWidget;
    auto* layout = new QVBoxLayout(tab);
    auto* order =
        new QGroupBox(CNLocalizedString(QT_TRANSLATE_NOOP("Localizable", "Order of the playlist")), tab);
    auto* orderLayout = new QVBoxLayout(order);
    _playlistSort = radioMatrix({{QT_TRANSLATE_NOOP("Localizable", "As opened"), 0},
                                 {QT_TRANSLATE_NOOP("Localizable", "Sorted by name"), 2}},
                                order, orderLayout);
    // The name order's options, indented under it.
    auto* options = new QVBoxLayout;
    options->setContentsMargins(24, 0, 0, 0);
    orderLayout->addLayout(options);
    _playlistSortNumerically =
        checkBox(QT_TRANSLATE_NOOP("Localizable", "Compare numbers by their value"), order, options);
    _playlistSortOnlyFilenames =
        radioMatrix({{QT_TRANSLATE_NOOP("Localizable", "Compare whole paths"), 0},
                     {QT_TRANSLATE_NOOP("Localizable", "Compare file names only"), 1}},
                    order, options);
    addRadioCell(_playlistSort, {QT_TRANSLATE_NOOP("Localizable", "Shuffled"), 1}, order, orderLayout);
    layout->addWidget(order);
    _playlistAutoPlay =
        checkBox(QT_TRANSLATE_NOOP("Localizable", "Start playing when a playlist is opened"), tab, layout);
    _playlistAutoNext = checkBox(QT_TRANSLATE_NOOP("Localizable", "Go on to the next movie"), tab, layout);
    _playlistAutoQuit =
        checkBox(QT_TRANSLATE_NOOP("Localizable", "Quit at the end of the playlist"), tab, layout);
    auto* loopRow = row(QT_TRANSLATE_NOOP("Localizable", "Looping:"), tab, layout);
    _playlistDefaultLoop = tagPopUp({{QT_TRANSLATE_NOOP("Localizable", "Off"), 0},
                                     {QT_TRANSLATE_NOOP("Localizable", "One"), 1},
                                     {QT_TRANSLATE_NOOP("Localizable", "All"), 2}},
                                    tab);
    loopRow->addWidget(_playlistDefaultLoop, 1);
    layout->addStretch(1);
    return tab;
}

QPushButton* CNPreferencesController::styleEditorButton(const char* title, CNOverlayStyleController* editor,
                                                        QWidget* parent) {
    auto* button = new QPushButton(CNLocalizedString(title), parent);
    QObject::connect(button, &QPushButton::clicked, _window.get(), [this, editor] {
        editor->syncWithModel();
        editor->showWindow(_window.get());
    });
    _styleButtons.append({editor, button});
    return button;
}

QPushButton* CNPreferencesController::styleButton(const CNOverlayStyleController* editor) const {
    for (const auto& [e, button] : _styleButtons) {
        if (e == editor) return button;
    }
    return nullptr;
}

QWidget* CNPreferencesController::buildSubtitlesTab() {
    auto* tab = new QWidget;
    auto* layout = new QVBoxLayout(tab);
    _subtitlesShow = checkBox(QT_TRANSLATE_NOOP("Localizable", "Show subtitles"), tab, layout);
    _subtitlesWiderSearch = checkBox(
        QT_TRANSLATE_NOOP("Localizable", "Also look in Subs folders, other releases' names and archives"),
        tab, layout);
    auto* encodingRow = row(QT_TRANSLATE_NOOP("Localizable", "Encoding:"), tab, layout);
    _subtitlesDefaultEncoding = new QPushButton(tab);
    _subtitlesDefaultEncoding->setObjectName(QStringLiteral("CNEncodingPopUp"));
    _encodingMenu = new QMenu(_subtitlesDefaultEncoding);
    _subtitlesDefaultEncoding->setMenu(_encodingMenu);
    encodingRow->addWidget(_subtitlesDefaultEncoding, 1);
    auto* fpsRow = row(QT_TRANSLATE_NOOP("Localizable", "Frame rate:"), tab, layout);
    _subtitlesDefaultFPS = tagPopUp({{QT_TRANSLATE_NOOP("Localizable", "The movie's"), 0},
                                     {QT_TRANSLATE_NOOP("Localizable", "23.976"), 1},
                                     {QT_TRANSLATE_NOOP("Localizable", "24"), 2},
                                     {QT_TRANSLATE_NOOP("Localizable", "25"), 3},
                                     {QT_TRANSLATE_NOOP("Localizable", "29.97"), 4},
                                     {QT_TRANSLATE_NOOP("Localizable", "30"), 5}},
                                    tab);
    fpsRow->addWidget(_subtitlesDefaultFPS, 1);
    layout->addWidget(styleEditorButton(QT_TRANSLATE_NOOP("Localizable", "Subtitles Style..."),
                                        _subtitlesStyleController.get(), tab),
                      0, Qt::AlignLeft);
    layout->addStretch(1);
    return tab;
}

QWidget* CNPreferencesController::buildOverlaysTab() {
    auto* tab = new QWidget;
    auto* layout = new QVBoxLayout(tab);
    auto* sizeRow = row(QT_TRANSLATE_NOOP("Localizable", "Smallest text size:"), tab, layout,
                        &_overlayTextFontSizeMinLabel);
    _overlayTextFontSizeMin = new QComboBox(tab);
    for (int size : CNOverlayTextFontSizes()) _overlayTextFontSizeMin->addItem(QString::number(size), size);
    sizeRow->addWidget(_overlayTextFontSizeMin, 1);
    _feedbackShow =
        checkBox(QT_TRANSLATE_NOOP("Localizable", "Show feedback for every command"), tab, layout);
    layout->addWidget(styleEditorButton(QT_TRANSLATE_NOOP("Localizable", "Feedback Style..."),
                                        _feedbackStyleController.get(), tab),
                      0, Qt::AlignLeft);
    _displaySaveState =
        checkBox(QT_TRANSLATE_NOOP("Localizable", "Remember what the on-screen display shows"), tab, layout);
    layout->addWidget(styleEditorButton(QT_TRANSLATE_NOOP("Localizable", "On-Screen Display Style..."),
                                        _displayStyleController.get(), tab),
                      0, Qt::AlignLeft);
    layout->addWidget(styleEditorButton(QT_TRANSLATE_NOOP("Localizable", "Full-Screen Window Style..."),
                                        _mainWindowStyleController.get(), tab),
                      0, Qt::AlignLeft);
    layout->addStretch(1);
    return tab;
}

QWidget* CNPreferencesController::buildAdvancedTab() {
    auto* tab = new QWidget;
    auto* layout = new QVBoxLayout(tab);
    auto* cursorRow = row(QT_TRANSLATE_NOOP("Localizable", "Hide the cursor after:"), tab, layout);
    _advancedCursorHideDelay = new QSlider(Qt::Horizontal, tab);
    _advancedCursorHideDelay->setRange(0, 11);
    _advancedCursorHideDelay->setPageStep(1);
    _advancedCursorHideDelay->setTickPosition(QSlider::TicksBelow);
    _advancedCursorHideDelayValue = new QLabel(tab);
    _advancedCursorHideDelayValue->setMinimumWidth(60);
    cursorRow->addWidget(_advancedCursorHideDelay, 1);
    cursorRow->addWidget(_advancedCursorHideDelayValue);
    _advancedEnableTrace =
        checkBox(QT_TRANSLATE_NOOP("Localizable", "Write a trace to the system log"), tab, layout);
    layout->addStretch(1);
    return tab;
}

QWidget* CNPreferencesController::buildUpdatesTab() {
    auto* tab = new QWidget;
    auto* layout = new QVBoxLayout(tab);
    _versionCheck = checkBox(QT_TRANSLATE_NOOP("Localizable", "Check for a newer version"), tab, layout);
    auto* periodRow = row(QT_TRANSLATE_NOOP("Localizable", "How often:"), tab, layout);
    _versionCheckPeriod = tagPopUp({{QT_TRANSLATE_NOOP("Localizable", "At every launch"), 0},
                                    {QT_TRANSLATE_NOOP("Localizable", "Daily"), 1},
                                    {QT_TRANSLATE_NOOP("Localizable", "Weekly"), 2},
                                    {QT_TRANSLATE_NOOP("Localizable", "Monthly"), 3}},
                                   tab);
    periodRow->addWidget(_versionCheckPeriod, 1);
    _versionCheckBeta = checkBox(QT_TRANSLATE_NOOP("Localizable", "Include beta versions"), tab, layout);
    auto* form = new QFormLayout;
    layout->addLayout(form);
    _versionCheckLastTime = new QLineEdit(tab);
    _versionCheckLastTime->setReadOnly(true);
    form->addRow(CNLocalizedString(QT_TRANSLATE_NOOP("Localizable", "Last checked:")), _versionCheckLastTime);
    _versionCheckStatus = new QLineEdit(tab);
    _versionCheckStatus->setReadOnly(true);
    form->addRow(CNLocalizedString(QT_TRANSLATE_NOOP("Localizable", "Status:")), _versionCheckStatus);
    _versionCheckNow = new QPushButton(CNLocalizedString(QT_TRANSLATE_NOOP("Localizable", "Check Now")), tab);
    QObject::connect(_versionCheckNow, &QPushButton::clicked, _window.get(), [this] {
        if (_hooks.checkNow) _hooks.checkNow(_versionCheckNow);
    });
    layout->addWidget(_versionCheckNow, 0, Qt::AlignLeft);
    layout->addStretch(1);
    return tab;
}
