// CNPreferencesController: making the window, the settings table that reads every setting into
// its control and writes a control's change, the jump interval, the groups that follow their
// switches, the notifications followed, and the close. The tabs are in preferences_tabs.cpp, the
// encoding menus in preferences_encodings.cpp.

#include "app/preferences_controller.h"

#include "overlays/color_well.h"
#include "overlays/overlay_style_controller.h"
#include "platform/core/localization.h"
#include "platform/core/log.h"
#include "settings/keys.h"
#include "settings/overlay_style.h"
#include "settings/user_defaults.h"

#include <QApplication>
#include <QButtonGroup>
#include <QCheckBox>
#include <QColorDialog>
#include <QComboBox>
#include <QDialog>
#include <QLabel>
#include <QLineEdit>
#include <QLocale>
#include <QMenu>
#include <QPushButton>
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

// A tag that no item carries makes findData return -1, which leaves the pop-up with nothing
// selected instead of a wrong choice. The cast matters because the items hold their tags as int.
void selectTag(QComboBox* popUp, long long tag) {
    const QSignalBlocker blocker(popUp);
    popUp->setCurrentIndex(popUp->findData(static_cast<int>(tag)));
}

// Gives -1 when nothing is selected, so -1 must not be used as the tag of an item.
int selectedTag(const QComboBox* popUp) {
    const QVariant tag = popUp->currentData();
    return tag.isValid() ? tag.toInt() : -1;
}

// Checking a button from code does not emit idClicked, so showing a setting here does not write it
// back.
void selectCell(QButtonGroup* group, long long tag) {
    if (QAbstractButton* button = group->button(static_cast<int>(tag))) {
        button->setChecked(true);
    } else if (QAbstractButton* checked = group->checkedButton()) {
        // An exclusive group refuses to uncheck its checked button, so exclusivity is lifted for a
        // moment. A stored tag without a button then shows as no choice at all, not as the
        // previous one.
        group->setExclusive(false);
        checked->setChecked(false);
        group->setExclusive(true);
    }
}

void setChecked(QCheckBox* box, bool on) {
    const QSignalBlocker blocker(box);
    box->setChecked(on);
}

}  // namespace

CNPreferencesController::CNPreferencesController(Hooks hooks) : _hooks(std::move(hooks)) {
    _observers.add(CNPreferencesChangedNotification,
                   [this](const platform::Notification& n) { preferencesChanged(n); });
    _observers.add(CNVersionCheckNotification,
                   [this](const platform::Notification& n) { versionCheckInProgress(n); });
    _observers.add(CNPlaylistLoopingChangedNotification,
                   [this](const platform::Notification&) { _showLooping(); });
    _subtitlesStyleController = std::make_unique<CNOverlayStyleController>(
        CNLocalizedString(QT_TRANSLATE_NOOP("Localizable", "Subtitles Style")));
    _feedbackStyleController = std::make_unique<CNOverlayStyleController>(
        CNLocalizedString(QT_TRANSLATE_NOOP("Localizable", "Feedback Style")));
    _displayStyleController = std::make_unique<CNOverlayStyleController>(
        CNLocalizedString(QT_TRANSLATE_NOOP("Localizable", "On-Screen Display Style")));
    _mainWindowStyleController = std::make_unique<CNOverlayStyleController>(
        CNLocalizedString(QT_TRANSLATE_NOOP("Localizable", "Full-Screen Window Style")));
    buildWindow();
    makeSettings();
    awakeFromNib();
}

CNPreferencesController::~CNPreferencesController() {
    _observers.removeAll();
    _window.reset();
}

// Setting up

void CNPreferencesController::awakeFromNib() {
    // The colour panel is shared, so these options hold wherever it is used. Without buttons there
    // is nothing to confirm or cancel in it, and the alpha channel lets a colour carry its
    // opacity.
    QColorDialog* panel = CNColorWell::sharedColorPanel();
    panel->setOption(QColorDialog::NoButtons, true);
    panel->setOption(QColorDialog::ShowAlphaChannel, true);
    _subtitlesStyleController->setupWithModelForKey(CNSubtitlesOverlayStyle);
    _feedbackStyleController->setupWithModelForKey(CNFeedbackOverlayStyle);
    _displayStyleController->setupWithModelForKey(CNOSDOverlayStyle);
    _mainWindowStyleController->setupWithModelForKey(CNFullscreenOverlayStyle);
    // Needs _encodingMenu, which buildSubtitlesTab has made by now.
    buildEncodingPopUp();
    _versionCheckLastTimeFormatter = std::make_unique<QLocale>();
}

void CNPreferencesController::buildWindow() {
    _window = std::make_unique<QDialog>();
    _window->setObjectName(QStringLiteral("CNPreferencesWindow"));
    _window->setWindowTitle(CNLocalizedString(QT_TRANSLATE_NOOP("Localizable", "Cinelle Preferences")));
    auto* layout = new QVBoxLayout(_window.get());
    _tabs = new QTabWidget(_window.get());
    _tabs->setUsesScrollButtons(false);
    layout->addWidget(_tabs);
    _tabs->addTab(buildMovieTab(), CNLocalizedString(QT_TRANSLATE_NOOP("Localizable", "Movie")));
    _tabs->addTab(buildPlaylistTab(), CNLocalizedString(QT_TRANSLATE_NOOP("Localizable", "Playlist")));
    _tabs->addTab(buildSubtitlesTab(), CNLocalizedString(QT_TRANSLATE_NOOP("Localizable", "Subtitles")));
    _tabs->addTab(buildOverlaysTab(), CNLocalizedString(QT_TRANSLATE_NOOP("Localizable", "Overlays")));
    _tabs->addTab(buildAdvancedTab(), CNLocalizedString(QT_TRANSLATE_NOOP("Localizable", "Advanced")));
    _tabs->addTab(buildUpdatesTab(), CNLocalizedString(QT_TRANSLATE_NOOP("Localizable", "Updates")));
    QObject::connect(_window.get(), &QDialog::finished, _window.get(), [this] { windowWillClose(); });
}

// The settings table

void CNPreferencesController::makeSettings() {
    using K = SettingKind;
    _settings = {
        // Movie
        {_movieAutofetchSubtitles, &CNAutoloadSubtitles, K::Check, {}},
        {_movieDefaultSize, &CNDefaultMovieSize, K::Choice, {}},
        {_movieShowController, &CNControllerVisible, K::Check, {}},
        {_volumeSave, &CNVolumeSave, K::Check, {}},
        {_movieHideOnDeactivate, &CNHideOnDeactivate, K::Check, {}},
        {_moviePauseOnDeactivate, &CNPauseOnDeactivate, K::Check, {}},
        {_movieResume, &CNResumeMovies, K::Check, {}},
        {_mainWindowLayer, &CNMainWindowLayer, K::Choice, {}},
        {_movieOpenSavedPlaylist, &CNOnLaunchDefaultAction, K::Cells, {}},
        // Playlist: sorting by name (2) has options of its own.
        {_playlistSort, &CNPlaylistDefaultArrangement, K::Cells,
         [this](int tag) { _playlistGroupSetEnabled(tag == 2); }},
        {_playlistSortNumerically, &CNSortNumerically, K::Check, {}},
        {_playlistSortOnlyFilenames, &CNSortOnlyFilenames, K::BoolCells, {}},
        {_playlistAutoPlay, &CNPlaylistAutoPlay, K::Check, {}},
        {_playlistAutoNext, &CNPlaylistAutoNext, K::Check, {}},
        {_playlistAutoQuit, &CNPlaylistAutoQuit, K::Check, {}},
        // Written as the default, which the playlist follows at once; shown as the mode in force.
        {_playlistDefaultLoop, &CNPlaylistDefaultLooping, K::Choice, {}},
        // Subtitles
        {_subtitlesShow, &CNDisplaySubtitles, K::Check, [this](int on) { _subtitlesGroupSetEnabled(on); }},
        {_subtitlesWiderSearch, &CNSubtitlesWiderSearch, K::Check, {}},
        {_subtitlesDefaultFPS, &CNSubtitlesDefaultFPS, K::Choice, {}},
        // Overlays
        {_overlayTextFontSizeMin, &CNOverlayTextFontSizeMin, K::Choice, {}},
        {_feedbackShow, &CNDisplayFeedback, K::Check, [this](int on) { _feedbackGroupSetEnabled(on); }},
        {_displaySaveState, &CNOSDStateSave, K::Check, {}},
        // Advanced
        {_advancedCursorHideDelay, &CNCursorAutohideDelay, K::Slider,
         [this](int delay) { _updateCursorHideDelayValue(delay); }},
        {_advancedEnableTrace, &CNEnableTrace, K::Check, {}},
        // Updates
        {_versionCheck, &CNNewVersionShouldCheck, K::Check, [this](int on) { _versionGroupSetEnabled(on); }},
        {_versionCheckPeriod, &CNNewVersionCheckingPeriod, K::Choice, {}},
        {_versionCheckBeta, &CNNewVersionShouldCheckBeta, K::Check, {}},
    };
    for (const Setting& setting : _settings) connectSetting(setting);
}

void CNPreferencesController::connectSetting(const Setting& setting) {
    QObject* context = _window.get();
    const QObject* control = setting.control;
    const auto changed = [this, control] { controlChanged(control); };
    switch (setting.kind) {
        case SettingKind::Check:
            QObject::connect(static_cast<QCheckBox*>(setting.control), &QAbstractButton::clicked, context,
                             changed);
            break;
        case SettingKind::Choice:
            QObject::connect(static_cast<QComboBox*>(setting.control), &QComboBox::activated, context,
                             changed);
            break;
        case SettingKind::Cells:
        case SettingKind::BoolCells:
            QObject::connect(static_cast<QButtonGroup*>(setting.control), &QButtonGroup::idClicked, context,
                             changed);
            break;
        case SettingKind::Slider:
            QObject::connect(static_cast<QSlider*>(setting.control), &QSlider::valueChanged, context,
                             changed);
            break;
    }
}

int CNPreferencesController::settingValue(const Setting& setting) {
    switch (setting.kind) {
        case SettingKind::Check:
            return static_cast<const QCheckBox*>(setting.control)->isChecked() ? 1 : 0;
        case SettingKind::Choice:
            return selectedTag(static_cast<const QComboBox*>(setting.control));
        case SettingKind::Cells:
            return static_cast<const QButtonGroup*>(setting.control)->checkedId();
        case SettingKind::BoolCells:
            return static_cast<const QButtonGroup*>(setting.control)->checkedId() == 1 ? 1 : 0;
        case SettingKind::Slider:
            return static_cast<const QSlider*>(setting.control)->value();
    }
    return -1;
}

void CNPreferencesController::readSetting(const Setting& setting) {
    const QString& key = *setting.key;
    switch (setting.kind) {
        case SettingKind::Check:
            setChecked(static_cast<QCheckBox*>(setting.control), defaults()->boolForKey(key));
            break;
        case SettingKind::Choice:
            selectTag(static_cast<QComboBox*>(setting.control), defaults()->integerForKey(key));
            break;
        case SettingKind::Cells:
            selectCell(static_cast<QButtonGroup*>(setting.control), defaults()->integerForKey(key));
            break;
        case SettingKind::BoolCells:
            selectCell(static_cast<QButtonGroup*>(setting.control), defaults()->boolForKey(key) ? 1 : 0);
            break;
        case SettingKind::Slider: {
            auto* slider = static_cast<QSlider*>(setting.control);
            const QSignalBlocker blocker(slider);
            slider->setValue(static_cast<int>(defaults()->integerForKey(key)));
            break;
        }
    }
    if (setting.follow) setting.follow(settingValue(setting));
}

void CNPreferencesController::writeSetting(const Setting& setting) {
    const int value = settingValue(setting);
    if (setting.follow) setting.follow(value);
    const QString& key = *setting.key;
    switch (setting.kind) {
        case SettingKind::Check:
        case SettingKind::BoolCells:
            writeBool(key, value != 0);
            break;
        case SettingKind::Choice:
            if (value < 0) return;  // no item chosen: nothing to store
            writeTag(key, value);
            break;
        case SettingKind::Cells:
            writeTag(key, value);
            break;
        case SettingKind::Slider:
            if (value == defaults()->integerForKey(key)) return;
            writeTag(key, value);
            break;
    }
}

void CNPreferencesController::controlChanged(const QObject* control) {
    for (const Setting& setting : _settings) {
        if (setting.control == control) writeSetting(setting);
    }
}

// Showing the settings

QList<QAbstractButton*> CNPreferencesController::playlistSortOnlyFilenames() const {
    return _playlistSortOnlyFilenames->buttons();
}

void CNPreferencesController::syncWithDefaults() {
    // The editors first: what follows a switch (enabling an editor) comes after the editor's own
    // enabling of its groups.
    for (CNOverlayStyleController* editor : {_subtitlesStyleController.get(), _feedbackStyleController.get(),
                                             _displayStyleController.get(), _mainWindowStyleController.get()})
        editor->syncWithModel();
    for (const Setting& setting : _settings) readSetting(setting);
    _showLooping();
    // Shown as stored, even outside the stepper's range: opening the window writes nothing.
    const long long jump = defaults()->integerForKey(CNJumpInterval);
    _jumpInterval->setText(QString::number(jump));
    {
        const QSignalBlocker blocker(_jumpIntervalStepper);
        _jumpIntervalStepper->setValue(
            static_cast<int>(std::clamp<long long>(jump, kJumpIntervalMinimum, kJumpIntervalMaximum)));
    }
    syncEncodingPopUp();
    _updateLastCheckedStatus();
}

// Writing

void CNPreferencesController::write(const QString& key, const QVariant& value, const QString& logged) {
    CN_TRACE(QStringLiteral("%1: %2 changed to: %3").arg(kClassName, key, logged));
    // Stored before posting, so that an observer that reads the defaults finds the new value. The
    // key travels as the notification's object. This controller receives its own post as well, but
    // preferencesChanged ignores it because it has no user info.
    defaults()->setObject(value, key);
    platform::NotificationCenter::defaultCenter().postNotificationName(CNPreferencesChangedNotification, key);
}

void CNPreferencesController::writeBool(const QString& key, bool on) {
    write(key, on, on ? QStringLiteral("1") : QStringLiteral("0"));
}

// `tag` is stored as given, including the -1 that selectedTag gives for no selection; a caller for
// which that can happen has to check first.
void CNPreferencesController::writeTag(const QString& key, int tag) {
    write(key, QVariant::fromValue<qlonglong>(tag), QString::number(tag));
}

// The jump interval and the cursor delay in words

void CNPreferencesController::changeJumpInterval(QWidget* sender) {
    int value = 0;
    if (sender == _jumpInterval) {
        // While typing, only a finished valid value is written: an emptied field or a number on
        // its way (out of range so far) is left as typed.
        bool ok = false;
        value = _jumpInterval->text().toInt(&ok);
        if (!ok || value < kJumpIntervalMinimum || value > kJumpIntervalMaximum) return;
        const QSignalBlocker blocker(_jumpIntervalStepper);
        _jumpIntervalStepper->setValue(value);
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

void CNPreferencesController::jumpIntervalEditingFinished() {
    // Left with no valid value: the stored one comes back, with a beep.
    bool ok = false;
    const int value = _jumpInterval->text().toInt(&ok);
    if (ok && value >= kJumpIntervalMinimum && value <= kJumpIntervalMaximum) return;
    QApplication::beep();
    _jumpInterval->setText(QString::number(defaults()->integerForKey(CNJumpInterval)));
}

void CNPreferencesController::_updateCursorHideDelayValue(int delay) {
    // For example, 7 gives "7 sec." and 11, the end of the slider, gives "Never".
    _advancedCursorHideDelayValue->setText(
        delay > 10 ? CNLocalizedString(QT_TRANSLATE_NOOP("Localizable", "Never"))
                   : CNStringWithFormat(CNLocalizedString(QT_TRANSLATE_NOOP("Localizable", "%d sec.")),
                                        {QString::number(delay)}));
}

void CNPreferencesController::_showLooping() {
    if (_hooks.looping) selectTag(_playlistDefaultLoop, _hooks.looping());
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
    // The style button is looked up because it is kept only in _styleButtons, and it must not open
    // an editor for subtitles that are switched off.
    if (QPushButton* button = styleButton(_subtitlesStyleController.get())) button->setEnabled(enabled);
}

void CNPreferencesController::_feedbackGroupSetEnabled(bool enabled) {
    _feedbackStyleController->setEnabled(enabled);
    if (QPushButton* button = styleButton(_feedbackStyleController.get())) button->setEnabled(enabled);
}

void CNPreferencesController::_versionGroupSetEnabled(bool enabled) {
    // "Check Now" is left out on purpose of the group: a check by hand stays possible when the
    // regular ones are off.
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
        controlChanged(_overlayTextFontSizeMin);
        return;
    }
}

void CNPreferencesController::versionCheckInProgress(const platform::Notification& notification) {
    if (notification.isObject(CNVersionCheckBeginNotification)) {
        _versionCheckNow->setEnabled(false);
        // The field now holds a message instead of a date. The flag stays off until
        // _updateLastCheckedStatus finds a valid date.
        _versionCheckLastTimeHasFormatter = false;
        _versionCheckLastTime->setText(
            CNLocalizedString(QT_TRANSLATE_NOOP("Localizable", "Checking now...")));
        // repaint() draws at once instead of waiting for the event loop, so the disabled button
        // and the message are visible even if the check keeps the loop busy.
        _versionCheckNow->repaint();
        _versionCheckLastTime->repaint();
    } else if (notification.isObject(CNVersionCheckEndNotification)) {
        _versionCheckNow->setEnabled(true);
        // Replaces "Checking now..." by the stored result, or by "Never" if there is still no
        // date.
        _updateLastCheckedStatus();
    }
}

void CNPreferencesController::showLastCheckedDate(const QDateTime& date) {
    // With the flag on, the date is shown in the short form of the locale. A date that arrives
    // while a check is running finds it off and appears in ISO form until the end notification.
    // Both forms use local time.
    if (_versionCheckLastTimeHasFormatter && _versionCheckLastTimeFormatter) {
        _versionCheckLastTime->setText(
            _versionCheckLastTimeFormatter->toString(date.toLocalTime(), QLocale::ShortFormat));
    } else {
        _versionCheckLastTime->setText(date.toLocalTime().toString(Qt::ISODate));
    }
}

void CNPreferencesController::_updateLastCheckedStatus() {
    const QDateTime last = defaults()->dateForKey(CNNewVersionLastTimeChecked);
    // An invalid date means that no check has been recorded. The flag is set before
    // showLastCheckedDate, which reads it to choose the format.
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
    // The colour panel and the style editors are windows of their own and would stay open after
    // the preferences close.
    CNColorWell::closeSharedColorPanel();
    for (const CNOverlayStyleController* editor :
         {_subtitlesStyleController.get(), _feedbackStyleController.get(), _displayStyleController.get(),
          _mainWindowStyleController.get()}) {
        if (editor->window()->isVisible()) editor->window()->hide();
    }
    // Called last, when the other windows are gone, and only if the owner has set it.
    if (_hooks.didClose) _hooks.didClose();
}
