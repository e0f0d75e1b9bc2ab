#include "app/preferences_controller.h"

#include "settings/keys.h"
#include "settings/user_defaults.h"
#include "overlays/color_well.h"
#include "settings/overlay_style.h"
#include "overlays/overlay_style_controller.h"
#include "platform/core/localization.h"
#include "platform/core/log.h"
#include "subtitles/string_encodings.h"

#include <QApplication>
#include <QButtonGroup>
#include <QCheckBox>
#include <QColorDialog>
#include <QComboBox>
#include <QDialog>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QIntValidator>
#include <QLabel>
#include <QLineEdit>
#include <QLocale>
#include <QMenu>
#include <QPushButton>
#include <QRadioButton>
#include <QSignalBlocker>
#include <QSlider>
#include <QSpinBox>
#include <QTabWidget>
#include <QVBoxLayout>

#include <algorithm>

namespace {

const QString kClassName = QStringLiteral("CNPreferencesController");

platform::UserDefaults* defaults() {
    return CNUserDefaults::standardUserDefaults();
}

struct TaggedItem {
    const char* title;
    int tag;
};

QComboBox* tagPopUp(std::initializer_list<TaggedItem> items, QWidget* parent) {
    auto* popUp = new QComboBox(parent);
    for (const TaggedItem& item : items) popUp->addItem(CNLocalizedString(item.title), item.tag);
    return popUp;
}

void selectTag(QComboBox* popUp, long long tag) {
    const QSignalBlocker blocker(popUp);
    popUp->setCurrentIndex(popUp->findData(static_cast<int>(tag)));
}

int selectedTag(const QComboBox* popUp) {
    const QVariant tag = popUp->currentData();
    return tag.isValid() ? tag.toInt() : -1;
}

QButtonGroup* radioMatrix(std::initializer_list<TaggedItem> cells, QWidget* parent, QLayout* layout) {
    auto* group = new QButtonGroup(parent);
    for (const TaggedItem& cell : cells) {
        auto* button = new QRadioButton(CNLocalizedString(cell.title), parent);
        group->addButton(button, cell.tag);
        layout->addWidget(button);
    }
    return group;
}

void selectCell(QButtonGroup* group, long long tag) {
    if (QAbstractButton* button = group->button(static_cast<int>(tag))) {
        button->setChecked(true);
    } else if (QAbstractButton* checked = group->checkedButton()) {
        group->setExclusive(false);
        checked->setChecked(false);
        group->setExclusive(true);
    }
}

void setChecked(QCheckBox* box, bool on) {
    const QSignalBlocker blocker(box);
    box->setChecked(on);
}

bool titleLess(const QString& a, const QString& b) {
    return QString::localeAwareCompare(a, b) < 0;
}

QList<uint32_t> encodingList() {
    QList<uint32_t> list;
    for (const QVariant& v : defaults()->arrayForKey(CNSubtitlesEncodingsList)) list << v.toUInt();
    return list;
}

void storeEncodingList(const QList<uint32_t>& list) {
    QVariantList stored;
    for (uint32_t e : list) stored << QVariant::fromValue<qlonglong>(e);
    defaults()->setObject(stored, CNSubtitlesEncodingsList);
}

}  // namespace

CNPreferencesController::CNPreferencesController(Hooks hooks) : _hooks(std::move(hooks)) {
    _observers.add(CNPreferencesChangedNotification,
                   [this](const platform::Notification& n) { preferencesChanged(n); });
    _observers.add(CNVersionCheckNotification,
                   [this](const platform::Notification& n) { versionCheckInProgress(n); });
    _subtitlesStyleController = std::make_unique<CNOverlayStyleController>(
        CNLocalizedString(QT_TRANSLATE_NOOP("Localizable", "Subtitles Style")));
    _feedbackStyleController = std::make_unique<CNOverlayStyleController>(
        CNLocalizedString(QT_TRANSLATE_NOOP("Localizable", "Feedback Style")));
    _displayStyleController = std::make_unique<CNOverlayStyleController>(
        CNLocalizedString(QT_TRANSLATE_NOOP("Localizable", "On-Screen Display Style")));
    _mainWindowStyleController = std::make_unique<CNOverlayStyleController>(
        CNLocalizedString(QT_TRANSLATE_NOOP("Localizable", "Full-Screen Window Style")));
    buildWindow();
    awakeFromNib();
}

CNPreferencesController::~CNPreferencesController() {
    _observers.removeAll();
    delete _window;
}

// Setting up

void CNPreferencesController::awakeFromNib() {
    QColorDialog* panel = CNColorWell::sharedColorPanel();
    panel->setOption(QColorDialog::NoButtons, true);
    panel->setOption(QColorDialog::ShowAlphaChannel, true);
    _subtitlesStyleController->setupWithModelForKey(CNSubtitlesOverlayStyle);
    _feedbackStyleController->setupWithModelForKey(CNFeedbackOverlayStyle);
    _displayStyleController->setupWithModelForKey(CNOSDOverlayStyle);
    _mainWindowStyleController->setupWithModelForKey(CNFullscreenOverlayStyle);
    buildEncodingPopUp();
    _versionCheckLastTimeFormatter = std::make_unique<QLocale>();
}

void CNPreferencesController::buildWindow() {
    _window = new QDialog;
    _window->setObjectName(QStringLiteral("CNPreferencesWindow"));
    _window->setWindowTitle(CNLocalizedString(QT_TRANSLATE_NOOP("Localizable", "Cinelle Preferences")));
    auto* layout = new QVBoxLayout(_window);
    _tabs = new QTabWidget(_window);
    _tabs->setUsesScrollButtons(false);
    layout->addWidget(_tabs);
    _tabs->addTab(buildMovieTab(), CNLocalizedString(QT_TRANSLATE_NOOP("Localizable", "Movie")));
    _tabs->addTab(buildPlaylistTab(), CNLocalizedString(QT_TRANSLATE_NOOP("Localizable", "Playlist")));
    _tabs->addTab(buildSubtitlesTab(), CNLocalizedString(QT_TRANSLATE_NOOP("Localizable", "Subtitles")));
    _tabs->addTab(buildOverlaysTab(), CNLocalizedString(QT_TRANSLATE_NOOP("Localizable", "Overlays")));
    _tabs->addTab(buildAdvancedTab(), CNLocalizedString(QT_TRANSLATE_NOOP("Localizable", "Advanced")));
    _tabs->addTab(buildUpdatesTab(), CNLocalizedString(QT_TRANSLATE_NOOP("Localizable", "Updates")));
    QObject::connect(_window, &QDialog::finished, _window, [this] { windowWillClose(); });
}

namespace {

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

#define CN_ON_CLICK(control, action) \
    QObject::connect(control, &QAbstractButton::clicked, _window, [this, c = control] { action(c); })
#define CN_ON_CHOICE(control, action) \
    QObject::connect(control, &QComboBox::activated, _window, [this, c = control] { action(c); })
#define CN_ON_CELL(group, action)                              \
    QObject::connect(group, &QButtonGroup::idClicked, _window, \
                     [this, g = group] { action(g->checkedButton()); })

QWidget* CNPreferencesController::buildMovieTab() {
    auto* tab = new QWidget;
    auto* layout = new QVBoxLayout(tab);
    _movieAutofetchSubtitles =
        checkBox(QT_TRANSLATE_NOOP("Localizable", "Load subtitles found beside the movie"), tab, layout);
    CN_ON_CLICK(_movieAutofetchSubtitles, changeAutofetchSubtitles);
    auto* sizeRow = row(QT_TRANSLATE_NOOP("Localizable", "Movie size:"), tab, layout);
    _movieDefaultSize = tagPopUp({{QT_TRANSLATE_NOOP("Localizable", "Half Size"), 0},
                                  {QT_TRANSLATE_NOOP("Localizable", "Normal Size"), 1},
                                  {QT_TRANSLATE_NOOP("Localizable", "Double Size"), 2},
                                  {QT_TRANSLATE_NOOP("Localizable", "Fit Screen"), 3},
                                  {QT_TRANSLATE_NOOP("Localizable", "Fit Width"), 4},
                                  {QT_TRANSLATE_NOOP("Localizable", "Fit Height"), 5}},
                                 tab);
    sizeRow->addWidget(_movieDefaultSize, 1);
    CN_ON_CHOICE(_movieDefaultSize, changeMovieDefaultSize);
    _movieShowController = checkBox(QT_TRANSLATE_NOOP("Localizable", "Show the controller bar"), tab, layout);
    CN_ON_CLICK(_movieShowController, changeShowController);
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
    QObject::connect(_jumpInterval, &QLineEdit::textEdited, _window, [this] { controlTextDidChange(); });
    QObject::connect(_jumpIntervalStepper, &QSpinBox::valueChanged, _window,
                     [this] { changeJumpInterval(_jumpIntervalStepper); });
    _volumeSave = checkBox(QT_TRANSLATE_NOOP("Localizable", "Remember the volume"), tab, layout);
    CN_ON_CLICK(_volumeSave, changeSaveVolume);
    _movieHideOnDeactivate = checkBox(
        QT_TRANSLATE_NOOP("Localizable", "Hide the player while another application is active"), tab, layout);
    CN_ON_CLICK(_movieHideOnDeactivate, changeHideOnDeactivate);
    _moviePauseOnDeactivate = checkBox(
        QT_TRANSLATE_NOOP("Localizable", "Pause while the player is in the background"), tab, layout);
    CN_ON_CLICK(_moviePauseOnDeactivate, changePauseOnDeactivate);
    auto* layerRow = row(QT_TRANSLATE_NOOP("Localizable", "Window level:"), tab, layout);
    _mainWindowLayer = tagPopUp({{QT_TRANSLATE_NOOP("Localizable", "Normal"), 0},
                                 {QT_TRANSLATE_NOOP("Localizable", "Floating"), 3},
                                 {QT_TRANSLATE_NOOP("Localizable", "Above Everything"), 1000}},
                                tab);
    layerRow->addWidget(_mainWindowLayer, 1);
    CN_ON_CHOICE(_mainWindowLayer, changeWindowLayer);
    auto* launch =
        new QGroupBox(CNLocalizedString(QT_TRANSLATE_NOOP("Localizable", "When started without files")), tab);
    auto* launchLayout = new QVBoxLayout(launch);
    _movieOpenSavedPlaylist = radioMatrix({{QT_TRANSLATE_NOOP("Localizable", "Resume the last playlist"), 1},
                                           {QT_TRANSLATE_NOOP("Localizable", "Show the Open panel"), 2},
                                           {QT_TRANSLATE_NOOP("Localizable", "Do nothing"), 0}},
                                          launch, launchLayout);
    CN_ON_CELL(_movieOpenSavedPlaylist, changeOpenSavedPlaylist);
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
                                 {QT_TRANSLATE_NOOP("Localizable", "Sorted by name"), 2},
                                 {QT_TRANSLATE_NOOP("Localizable", "Shuffled"), 1}},
                                order, orderLayout);
    CN_ON_CELL(_playlistSort, changePlaylistSort);
    auto* options = new QVBoxLayout;
    options->setContentsMargins(24, 0, 0, 0);
    orderLayout->addLayout(options);
    _playlistSortNumerically =
        checkBox(QT_TRANSLATE_NOOP("Localizable", "Compare numbers by their value"), order, options);
    CN_ON_CLICK(_playlistSortNumerically, changePlaylistSortNumerically);
    _playlistSortOnlyFilenames =
        radioMatrix({{QT_TRANSLATE_NOOP("Localizable", "Compare whole paths"), 0},
                     {QT_TRANSLATE_NOOP("Localizable", "Compare file names only"), 1}},
                    order, options);
    CN_ON_CELL(_playlistSortOnlyFilenames, changePlaylistSortOnlyFilenames);
    layout->addWidget(order);
    _playlistAutoPlay =
        checkBox(QT_TRANSLATE_NOOP("Localizable", "Start playing when a playlist is opened"), tab, layout);
    CN_ON_CLICK(_playlistAutoPlay, changePlaylistAutoPlay);
    _playlistAutoNext = checkBox(QT_TRANSLATE_NOOP("Localizable", "Go on to the next movie"), tab, layout);
    CN_ON_CLICK(_playlistAutoNext, changePlaylistAutoNext);
    _playlistAutoQuit =
        checkBox(QT_TRANSLATE_NOOP("Localizable", "Quit at the end of the playlist"), tab, layout);
    CN_ON_CLICK(_playlistAutoQuit, changePlaylistAutoQuit);
    auto* loopRow = row(QT_TRANSLATE_NOOP("Localizable", "Looping:"), tab, layout);
    _playlistDefaultLoop = tagPopUp({{QT_TRANSLATE_NOOP("Localizable", "Off"), 0},
                                     {QT_TRANSLATE_NOOP("Localizable", "One"), 1},
                                     {QT_TRANSLATE_NOOP("Localizable", "All"), 2}},
                                    tab);
    loopRow->addWidget(_playlistDefaultLoop, 1);
    CN_ON_CHOICE(_playlistDefaultLoop, changePlaylistDefaultLoop);
    layout->addStretch(1);
    return tab;
}

QPushButton* CNPreferencesController::styleEditorButton(const char* title, CNOverlayStyleController* editor,
                                                        QWidget* parent) {
    auto* button = new QPushButton(CNLocalizedString(title), parent);
    QObject::connect(button, &QPushButton::clicked, _window, [this, editor] {
        editor->syncWithModel();
        editor->showWindow(_window);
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
    CN_ON_CLICK(_subtitlesShow, changeSubtitlesShow);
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
    CN_ON_CHOICE(_subtitlesDefaultFPS, changeSubtitlesDefaultFPS);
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
    CN_ON_CHOICE(_overlayTextFontSizeMin, changeOverlayTextSizeMin);
    _feedbackShow =
        checkBox(QT_TRANSLATE_NOOP("Localizable", "Show feedback for every command"), tab, layout);
    CN_ON_CLICK(_feedbackShow, changeFeedbackShow);
    layout->addWidget(styleEditorButton(QT_TRANSLATE_NOOP("Localizable", "Feedback Style..."),
                                        _feedbackStyleController.get(), tab),
                      0, Qt::AlignLeft);
    _displaySaveState =
        checkBox(QT_TRANSLATE_NOOP("Localizable", "Remember what the on-screen display shows"), tab, layout);
    CN_ON_CLICK(_displaySaveState, changeDisplaySaveState);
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
    QObject::connect(_advancedCursorHideDelay, &QSlider::valueChanged, _window,
                     [this] { changeCursorHideDelay(_advancedCursorHideDelay); });
    _advancedEnableTrace =
        checkBox(QT_TRANSLATE_NOOP("Localizable", "Write a trace to the system log"), tab, layout);
    CN_ON_CLICK(_advancedEnableTrace, changeEnableTrace);
    layout->addStretch(1);
    return tab;
}

QWidget* CNPreferencesController::buildUpdatesTab() {
    auto* tab = new QWidget;
    auto* layout = new QVBoxLayout(tab);
    _versionCheck = checkBox(QT_TRANSLATE_NOOP("Localizable", "Check for a newer version"), tab, layout);
    CN_ON_CLICK(_versionCheck, changeVersionCheck);
    auto* periodRow = row(QT_TRANSLATE_NOOP("Localizable", "How often:"), tab, layout);
    _versionCheckPeriod = tagPopUp({{QT_TRANSLATE_NOOP("Localizable", "At every launch"), 0},
                                    {QT_TRANSLATE_NOOP("Localizable", "Daily"), 1},
                                    {QT_TRANSLATE_NOOP("Localizable", "Weekly"), 2},
                                    {QT_TRANSLATE_NOOP("Localizable", "Monthly"), 3}},
                                   tab);
    periodRow->addWidget(_versionCheckPeriod, 1);
    CN_ON_CHOICE(_versionCheckPeriod, changeVersionCheckPeriod);
    _versionCheckBeta = checkBox(QT_TRANSLATE_NOOP("Localizable", "Include beta versions"), tab, layout);
    CN_ON_CLICK(_versionCheckBeta, changeVersionCheckBeta);
    auto* form = new QFormLayout;
    layout->addLayout(form);
    _versionCheckLastTime = new QLineEdit(tab);
    _versionCheckLastTime->setReadOnly(true);
    form->addRow(CNLocalizedString(QT_TRANSLATE_NOOP("Localizable", "Last checked:")), _versionCheckLastTime);
    _versionCheckStatus = new QLineEdit(tab);
    _versionCheckStatus->setReadOnly(true);
    form->addRow(CNLocalizedString(QT_TRANSLATE_NOOP("Localizable", "Status:")), _versionCheckStatus);
    _versionCheckNow = new QPushButton(CNLocalizedString(QT_TRANSLATE_NOOP("Localizable", "Check Now")), tab);
    QObject::connect(_versionCheckNow, &QPushButton::clicked, _window, [this] {
        if (_hooks.checkNow) _hooks.checkNow(_versionCheckNow);
    });
    layout->addWidget(_versionCheckNow, 0, Qt::AlignLeft);
    layout->addStretch(1);
    return tab;
}

#undef CN_ON_CLICK
#undef CN_ON_CHOICE
#undef CN_ON_CELL

// The encoding pop-up: the listed encodings sorted, a separator, "More Encodings" with all.

void CNPreferencesController::buildEncodingPopUp() {
    _encodingMenu->clear();
    KTStringEncodings* table = KTStringEncodings::sharedManager();
    QStringList names = table->localizedNamesOfStringEncodings(encodingList());
    std::sort(names.begin(), names.end(), titleLess);
    for (const QString& name : names) addEncodingItem(static_cast<int>(encodingPopUpTitles().size()), name);
    _encodingMenu->addSeparator();
    _subtitlesAvailableEncodings =
        std::make_unique<QMenu>(CNLocalizedString(QT_TRANSLATE_NOOP("Localizable", "More Encodings")));
    QStringList all = table->availableEncodings().keys();
    std::sort(all.begin(), all.end(), titleLess);
    for (const QString& name : all) {
        QAction* item = _subtitlesAvailableEncodings->addAction(name);
        item->setCheckable(true);
        QObject::connect(item, &QAction::triggered, _window, [this, name] {
            checkMoreEncodingsItem(name, name == selectedEncodingTitle());
            changeSubtitlesAvailableEncodings(name);
        });
    }
    _encodingMenu->addMenu(_subtitlesAvailableEncodings.get());
}

QStringList CNPreferencesController::encodingPopUpTitles() const {
    QStringList titles;
    for (QAction* item : _encodingMenu->actions()) {
        if (item->isSeparator()) break;
        titles << item->text();
    }
    return titles;
}

QString CNPreferencesController::selectedEncodingTitle() const {
    return _subtitlesDefaultEncoding->text();
}

void CNPreferencesController::addEncodingItem(int index, const QString& title) {
    auto* item = new QAction(title, _encodingMenu);
    item->setCheckable(true);
    QObject::connect(item, &QAction::triggered, _window, [this, title] { chooseEncoding(title); });
    const QList<QAction*> items = _encodingMenu->actions();
    _encodingMenu->insertAction(index < items.size() ? items.at(index) : nullptr, item);
}

void CNPreferencesController::removeEncodingItem(const QString& title) {
    for (QAction* item : _encodingMenu->actions()) {
        if (item->isSeparator()) return;
        if (item->text() == title) {
            _encodingMenu->removeAction(item);
            delete item;
            return;
        }
    }
}

void CNPreferencesController::selectEncodingTitle(const QString& title) {
    bool found = false;
    for (QAction* item : _encodingMenu->actions()) {
        if (item->isSeparator()) break;
        item->setChecked(item->text() == title);
        found = found || item->text() == title;
    }
    _subtitlesDefaultEncoding->setText(found ? title : QString());
}

void CNPreferencesController::checkMoreEncodingsItem(const QString& title, bool on) {
    for (QAction* item : _subtitlesAvailableEncodings->actions()) {
        if (item->text() == title) item->setChecked(on);
    }
}

void CNPreferencesController::chooseEncoding(const QString& title) {
    selectEncodingTitle(title);
    changeSubtitlesDefaultEncoding(_subtitlesDefaultEncoding);
}

// Showing the settings

QList<QAbstractButton*> CNPreferencesController::playlistSortOnlyFilenames() const {
    return _playlistSortOnlyFilenames->buttons();
}

void CNPreferencesController::syncWithDefaults() {
    auto* d = defaults();
    const std::pair<QCheckBox*, const QString*> boxes[] = {
        {_movieAutofetchSubtitles, &CNAutoloadSubtitles},
        {_movieHideOnDeactivate, &CNHideOnDeactivate},
        {_moviePauseOnDeactivate, &CNPauseOnDeactivate},
        {_movieShowController, &CNControllerVisible},
        {_volumeSave, &CNVolumeSave},
        {_playlistSortNumerically, &CNSortNumerically},
        {_playlistAutoPlay, &CNPlaylistAutoPlay},
        {_playlistAutoNext, &CNPlaylistAutoNext},
        {_playlistAutoQuit, &CNPlaylistAutoQuit},
        {_advancedEnableTrace, &CNEnableTrace},
        {_versionCheck, &CNNewVersionShouldCheck},
        {_versionCheckBeta, &CNNewVersionShouldCheckBeta},
    };
    for (const auto& [box, key] : boxes) setChecked(box, d->boolForKey(*key));

    selectTag(_movieDefaultSize, d->integerForKey(CNDefaultMovieSize));
    selectTag(_mainWindowLayer, d->integerForKey(CNMainWindowLayer));
    selectTag(_overlayTextFontSizeMin, d->integerForKey(CNOverlayTextFontSizeMin));
    selectTag(_subtitlesDefaultFPS, d->integerForKey(CNSubtitlesDefaultFPS));

    selectCell(_movieOpenSavedPlaylist, d->integerForKey(CNOnLaunchDefaultAction));
    const long long arrangement = d->integerForKey(CNPlaylistDefaultArrangement);
    selectCell(_playlistSort, arrangement);
    _playlistGroupSetEnabled(arrangement == 2);
    selectCell(_playlistSortOnlyFilenames, d->boolForKey(CNSortOnlyFilenames) ? 1 : 0);

    {
        const QSignalBlocker blocker(_playlistDefaultLoop);
        _playlistDefaultLoop->setCurrentIndex(static_cast<int>(d->integerForKey(CNPlaylistDefaultLooping)));
    }
    {
        const QSignalBlocker blocker(_versionCheckPeriod);
        _versionCheckPeriod->setCurrentIndex(static_cast<int>(d->integerForKey(CNNewVersionCheckingPeriod)));
    }

    _jumpInterval->setText(QString::number(d->integerForKey(CNJumpInterval)));
    changeJumpInterval(_jumpInterval);

    setChecked(_subtitlesShow, d->boolForKey(CNDisplaySubtitles));
    _subtitlesStyleController->syncWithModel();
    _subtitlesGroupSetEnabled(_subtitlesShow->isChecked());

    {
        const QSignalBlocker blocker(_advancedCursorHideDelay);
        _advancedCursorHideDelay->setValue(static_cast<int>(d->integerForKey(CNCursorAutohideDelay)));
    }
    _updateCursorHideDelayValue(_advancedCursorHideDelay->value());

    const QString encodingName = KTStringEncodings::localizedNameOfStringEncoding(
        static_cast<uint32_t>(d->integerForKey(CNSubtitlesDefaultEncoding)));
    selectEncodingTitle(encodingName);
    for (QAction* item : _subtitlesAvailableEncodings->actions())
        item->setChecked(item->text() == encodingName);

    _updateLastCheckedStatus();
    _versionGroupSetEnabled(_versionCheck->isChecked());

    setChecked(_feedbackShow, d->boolForKey(CNDisplayFeedback));
    _feedbackStyleController->syncWithModel();
    _feedbackStyleController->setEnabled(_feedbackShow->isChecked());
    if (QPushButton* button = styleButton(_feedbackStyleController.get()))
        button->setEnabled(_feedbackShow->isChecked());
    setChecked(_displaySaveState, d->boolForKey(CNOSDStateSave));
    _displayStyleController->syncWithModel();
    _mainWindowStyleController->syncWithModel();
}

// Writing

void CNPreferencesController::write(const QString& key, const QVariant& value, const QString& logged) {
    CN_TRACE(QStringLiteral("%1: %2 changed to: %3").arg(kClassName, key, logged));
    defaults()->setObject(value, key);
    platform::NotificationCenter::defaultCenter().postNotificationName(CNPreferencesChangedNotification, key);
}

void CNPreferencesController::writeBool(const QString& key, const QCheckBox* box) {
    const bool on = box->isChecked();
    write(key, on, on ? QStringLiteral("1") : QStringLiteral("0"));
}

void CNPreferencesController::writeTag(const QString& key, int tag) {
    write(key, QVariant::fromValue<qlonglong>(tag), QString::number(tag));
}

void CNPreferencesController::changeAutofetchSubtitles(QWidget*) {
    writeBool(CNAutoloadSubtitles, _movieAutofetchSubtitles);
}
void CNPreferencesController::changeHideOnDeactivate(QWidget*) {
    writeBool(CNHideOnDeactivate, _movieHideOnDeactivate);
}
void CNPreferencesController::changePauseOnDeactivate(QWidget*) {
    writeBool(CNPauseOnDeactivate, _moviePauseOnDeactivate);
}
void CNPreferencesController::changeMovieDefaultSize(QWidget*) {
    writeTag(CNDefaultMovieSize, selectedTag(_movieDefaultSize));
}
void CNPreferencesController::changeOpenSavedPlaylist(QWidget*) {
    writeTag(CNOnLaunchDefaultAction, _movieOpenSavedPlaylist->checkedId());
}
void CNPreferencesController::changeShowController(QWidget*) {
    writeBool(CNControllerVisible, _movieShowController);
}
void CNPreferencesController::changeSaveVolume(QWidget*) {
    writeBool(CNVolumeSave, _volumeSave);
}
void CNPreferencesController::changeWindowLayer(QWidget*) {
    writeTag(CNMainWindowLayer, selectedTag(_mainWindowLayer));
}
void CNPreferencesController::changePlaylistSort(QWidget*) {
    const int tag = _playlistSort->checkedId();
    _playlistGroupSetEnabled(tag == 2);
    writeTag(CNPlaylistDefaultArrangement, tag);
}
void CNPreferencesController::changePlaylistSortNumerically(QWidget*) {
    writeBool(CNSortNumerically, _playlistSortNumerically);
}
void CNPreferencesController::changePlaylistSortOnlyFilenames(QWidget*) {
    const bool on = _playlistSortOnlyFilenames->checkedId() == 1;
    write(CNSortOnlyFilenames, on, on ? QStringLiteral("1") : QStringLiteral("0"));
}
void CNPreferencesController::changePlaylistAutoPlay(QWidget*) {
    writeBool(CNPlaylistAutoPlay, _playlistAutoPlay);
}
void CNPreferencesController::changePlaylistAutoNext(QWidget*) {
    writeBool(CNPlaylistAutoNext, _playlistAutoNext);
}
void CNPreferencesController::changePlaylistAutoQuit(QWidget*) {
    writeBool(CNPlaylistAutoQuit, _playlistAutoQuit);
}
void CNPreferencesController::changePlaylistDefaultLoop(QWidget*) {
    writeTag(CNPlaylistDefaultLooping, selectedTag(_playlistDefaultLoop));
}
void CNPreferencesController::changeSubtitlesShow(QWidget*) {
    _subtitlesGroupSetEnabled(_subtitlesShow->isChecked());
    writeBool(CNDisplaySubtitles, _subtitlesShow);
}
void CNPreferencesController::changeSubtitlesDefaultFPS(QWidget*) {
    writeTag(CNSubtitlesDefaultFPS, selectedTag(_subtitlesDefaultFPS));
}
void CNPreferencesController::changeOverlayTextSizeMin(QWidget*) {
    const int size = selectedTag(_overlayTextFontSizeMin);
    if (size < 0) return;  // no size chosen: nothing to store
    writeTag(CNOverlayTextFontSizeMin, size);
}
void CNPreferencesController::changeEnableTrace(QWidget*) {
    writeBool(CNEnableTrace, _advancedEnableTrace);
}
void CNPreferencesController::changeFeedbackShow(QWidget*) {
    const bool on = _feedbackShow->isChecked();
    _feedbackStyleController->setEnabled(on);
    if (QPushButton* button = styleButton(_feedbackStyleController.get())) button->setEnabled(on);
    writeBool(CNDisplayFeedback, _feedbackShow);
}
void CNPreferencesController::changeDisplaySaveState(QWidget*) {
    writeBool(CNOSDStateSave, _displaySaveState);
}
void CNPreferencesController::changeVersionCheck(QWidget*) {
    _versionGroupSetEnabled(_versionCheck->isChecked());
    writeBool(CNNewVersionShouldCheck, _versionCheck);
}
void CNPreferencesController::changeVersionCheckBeta(QWidget*) {
    writeBool(CNNewVersionShouldCheckBeta, _versionCheckBeta);
}
void CNPreferencesController::changeVersionCheckPeriod(QWidget*) {
    writeTag(CNNewVersionCheckingPeriod, selectedTag(_versionCheckPeriod));
}

void CNPreferencesController::changeJumpInterval(QWidget* sender) {
    int value = 0;
    if (sender == _jumpInterval) {
        bool ok = false;
        value = _jumpInterval->text().toInt(&ok);
        if (ok && value >= kJumpIntervalMinimum && value <= kJumpIntervalMaximum) {
            const QSignalBlocker blocker(_jumpIntervalStepper);
            _jumpIntervalStepper->setValue(value);
        } else {
            QApplication::beep();
            value = _jumpIntervalStepper->value();
            _jumpInterval->setText(QString::number(value));
        }
    } else {
        value = _jumpIntervalStepper->value();
        _jumpInterval->setText(QString::number(value));
    }
    if (value == defaults()->integerForKey(CNJumpInterval)) return;
    writeTag(CNJumpInterval, value);
}

void CNPreferencesController::controlTextDidChange() {
    changeJumpInterval(_jumpInterval);
}

void CNPreferencesController::changeCursorHideDelay(QWidget*) {
    const int delay = _advancedCursorHideDelay->value();
    _updateCursorHideDelayValue(delay);
    if (delay == defaults()->integerForKey(CNCursorAutohideDelay)) return;
    writeTag(CNCursorAutohideDelay, delay);
}

void CNPreferencesController::_updateCursorHideDelayValue(int delay) {
    _advancedCursorHideDelayValue->setText(
        delay > 10 ? CNLocalizedString(QT_TRANSLATE_NOOP("Localizable", "Never"))
                   : CNStringWithFormat(CNLocalizedString(QT_TRANSLATE_NOOP("Localizable", "%d sec.")),
                                        {QString::number(delay)}));
}

// Encodings

void CNPreferencesController::changeSubtitlesDefaultEncoding(QWidget*) {
    KTStringEncodings* table = KTStringEncodings::sharedManager();
    const QString title = selectedEncodingTitle();
    const uint32_t e = table->encodingForLocalizedEncodingName(title);
    if (e == kCNInvalidStringEncoding) return;  // nothing chosen
    const auto o = static_cast<uint32_t>(defaults()->integerForKey(CNSubtitlesDefaultEncoding));
    if (e == o) return;
    checkMoreEncodingsItem(KTStringEncodings::localizedNameOfStringEncoding(o), false);
    checkMoreEncodingsItem(title, true);
    CN_TRACE(QStringLiteral("%1: %2 changed to: %3").arg(kClassName, CNSubtitlesDefaultEncoding, title));
    QList<uint32_t> list = encodingList();
    if (const qsizetype index = list.indexOf(e); index > 0) {
        list.move(index, 0);
        storeEncodingList(list);
    }
    defaults()->setObject(QVariant::fromValue<qlonglong>(e), CNSubtitlesDefaultEncoding);
    platform::NotificationCenter::defaultCenter().postNotificationName(CNPreferencesChangedNotification,
                                                                       CNSubtitlesDefaultEncoding);
}

void CNPreferencesController::changeSubtitlesAvailableEncodings(const QString& title) {
    KTStringEncodings* table = KTStringEncodings::sharedManager();
    const uint32_t e = table->encodingForLocalizedEncodingName(title);
    if (e == kCNInvalidStringEncoding) return;
    if (e == static_cast<uint32_t>(defaults()->integerForKey(CNSubtitlesDefaultEncoding))) return;
    if (!encodingPopUpTitles().contains(title)) {
        QList<uint32_t> list = encodingList();
        list.prepend(e);
        const long long size =
            std::max<long long>(1, defaults()->integerForKey(CNSubtitlesEncodingsListSize));
        while (list.size() > size) {
            removeEncodingItem(KTStringEncodings::localizedNameOfStringEncoding(list.takeLast()));
        }
        storeEncodingList(list);
        QStringList names = table->localizedNamesOfStringEncodings(list);
        std::sort(names.begin(), names.end(), titleLess);
        addEncodingItem(static_cast<int>(std::max<qsizetype>(0, names.indexOf(title))), title);
    }
    chooseEncoding(title);
}

// Groups

void CNPreferencesController::_playlistGroupSetEnabled(bool enabled) {
    _playlistSortNumerically->setEnabled(enabled);
    for (QAbstractButton* cell : _playlistSortOnlyFilenames->buttons()) cell->setEnabled(enabled);
}

void CNPreferencesController::_subtitlesGroupSetEnabled(bool enabled) {
    _subtitlesDefaultEncoding->setEnabled(enabled);
    _subtitlesDefaultFPS->setEnabled(enabled);
    _subtitlesStyleController->setEnabled(enabled);
    if (QPushButton* button = styleButton(_subtitlesStyleController.get())) button->setEnabled(enabled);
}

void CNPreferencesController::_versionGroupSetEnabled(bool enabled) {
    _versionCheckBeta->setEnabled(enabled);
    _versionCheckPeriod->setEnabled(enabled);
}

// Notifications

void CNPreferencesController::preferencesChanged(const platform::Notification& notification) {
    if (notification.isObject(CNNewVersionLastTimeChecked)) {
        showLastCheckedDate(defaults()->dateForKey(CNNewVersionLastTimeChecked));
        _versionCheckStatus->setText(defaults()->stringForKey(CNNewVersionStatus));
        return;
    }
    if (!notification.userInfo.contains(CNStyleTextFontSize)) return;
    for (const CNOverlayStyleController* editor :
         {_subtitlesStyleController.get(), _feedbackStyleController.get(), _displayStyleController.get()}) {
        if (!notification.isObject(editor->key()) || !editor->model()) continue;
        const int size = editor->model()->textFontSize();
        if (defaults()->integerForKey(CNOverlayTextFontSizeMin) <= size) return;
        if (_overlayTextFontSizeMin->findData(size) < 0) {
            // A size the menu lacks gets its item, in order, so that the minimum can follow it.
            int index = 0;
            while (index < _overlayTextFontSizeMin->count() &&
                   _overlayTextFontSizeMin->itemData(index).toInt() < size)
                ++index;
            const QSignalBlocker blocker(_overlayTextFontSizeMin);
            _overlayTextFontSizeMin->insertItem(index, QString::number(size), size);
        }
        selectTag(_overlayTextFontSizeMin, size);
        changeOverlayTextSizeMin(_overlayTextFontSizeMin);
        return;
    }
}

void CNPreferencesController::versionCheckInProgress(const platform::Notification& notification) {
    if (notification.isObject(CNVersionCheckBeginNotification)) {
        _versionCheckNow->setEnabled(false);
        _versionCheckLastTimeHasFormatter = false;
        _versionCheckLastTime->setText(
            CNLocalizedString(QT_TRANSLATE_NOOP("Localizable", "Checking now...")));
        _versionCheckNow->repaint();
        _versionCheckLastTime->repaint();
    } else if (notification.isObject(CNVersionCheckEndNotification)) {
        _versionCheckNow->setEnabled(true);
        _updateLastCheckedStatus();
    }
}

void CNPreferencesController::showLastCheckedDate(const QDateTime& date) {
    if (_versionCheckLastTimeHasFormatter && _versionCheckLastTimeFormatter) {
        _versionCheckLastTime->setText(
            _versionCheckLastTimeFormatter->toString(date.toLocalTime(), QLocale::ShortFormat));
    } else {
        _versionCheckLastTime->setText(date.toLocalTime().toString(Qt::ISODate));
    }
}

void CNPreferencesController::_updateLastCheckedStatus() {
    const QDateTime last = defaults()->dateForKey(CNNewVersionLastTimeChecked);
    if (last.isValid()) {
        _versionCheckLastTimeHasFormatter = true;
        showLastCheckedDate(last);
        _versionCheckStatus->setText(defaults()->stringForKey(CNNewVersionStatus));
    } else {
        _versionCheckLastTimeHasFormatter = false;
        _versionCheckLastTime->setText(CNLocalizedString(QT_TRANSLATE_NOOP("Localizable", "Never")));
        _versionCheckStatus->setText(CNLocalizedString(QT_TRANSLATE_NOOP("Localizable", "Unknown")));
    }
}

// Closing

void CNPreferencesController::windowWillClose() {
    CNColorWell::closeSharedColorPanel();
    for (const CNOverlayStyleController* editor :
         {_subtitlesStyleController.get(), _feedbackStyleController.get(), _displayStyleController.get(),
          _mainWindowStyleController.get()}) {
        if (editor->window()->isVisible()) editor->window()->hide();
    }
    if (_hooks.didClose) _hooks.didClose();
}
