#pragma once
// CNPreferencesController: the preferences window. Each time it is shown it first copies every
// setting into its control (syncWithDefaults); each control's action writes its setting back at
// once and announces it with "CNPreferencesChangedNotification" (object: the key), so that the
// player follows while the window is up. One table of settings (control, key, kind and what
// follows the control) does both for every control but the jump interval (a field and its
// stepper, checked against its limits) and the two encoding menus (a short list of encodings
// offered first, the rest under "More Encodings"). It hosts the four overlay style editors, shows the
// cursor-hiding delay in words and the state of the version check. While hidden it keeps
// following the settings that concern it (the font-size minimum, the version check).
//
// One per run, made by the application controller at the first showPreferences; it owns its
// window, the editors and the "More Encodings" menu. Main thread only. The tabs are built in
// preferences_tabs.cpp, the encoding menus kept in preferences_encodings.cpp.

#include "platform/core/notification_center.h"

#include <QString>

#include <functional>
#include <memory>
#include <vector>

class CNOverlayStyleController;
class QAbstractButton;
class QButtonGroup;
class QCheckBox;
class QComboBox;
class QDialog;
class QLabel;
class QLineEdit;
class QLocale;
class QMenu;
class QObject;
class QPushButton;
class QSlider;
class QSpinBox;
class QTabWidget;
class QWidget;

class CNPreferencesController {
  public:
    // What the window asks of the application: a check for a newer build on the user's request
    // (`sender`: the "Check Now" button), what to do once the window has closed (give the keys
    // back), and the looping mode in force (the playlist's, which a key or the saved state may
    // have changed since the default was set; none: the looping pop-up shows the default).
    struct Hooks {
        std::function<void(const void* sender)> checkNow;
        std::function<void()> didClose;
        std::function<int()> looping;
    };

    explicit CNPreferencesController(Hooks hooks = {});
    ~CNPreferencesController();
    CNPreferencesController(const CNPreferencesController&) = delete;
    CNPreferencesController& operator=(const CNPreferencesController&) = delete;

    // The limits of the jump interval field, in seconds.
    static constexpr int kJumpIntervalMinimum = 1;
    static constexpr int kJumpIntervalMaximum = 600;

    QDialog* window() const { return _window.get(); }
    // Loads every control from the settings.
    void syncWithDefaults();
    void preferencesChanged(const platform::Notification& notification);
    void versionCheckInProgress(const platform::Notification& notification);
    // The jump interval field's text changed.
    void controlTextDidChange();
    void jumpIntervalEditingFinished();
    // The window closes: the colour panel and the style editors close with it.
    void windowWillClose();

    // The actions of the controls outside the settings table, each given the control that sent
    // it: the jump interval field or its stepper, and the encoding pop-up.
    void changeJumpInterval(QWidget* sender);
    void changeSubtitlesDefaultEncoding(QWidget* sender);
    // `title`: the title of the "More Encodings" item chosen.
    void changeSubtitlesAvailableEncodings(const QString& title);

    // Controls, for the tests and the screenshots.
    QTabWidget* tabs() const { return _tabs; }
    QPushButton* subtitlesEncodingPopUp() const { return _subtitlesDefaultEncoding; }
    // The titles of the encoding pop-up's items above its separator, in order.
    QStringList encodingPopUpTitles() const;
    QString selectedEncodingTitle() const;
    // Chooses `title` in the encoding pop-up as the user would.
    void chooseEncoding(const QString& title);
    QMenu* moreEncodingsMenu() const { return _subtitlesAvailableEncodings.get(); }
    QSlider* cursorHideDelay() const { return _advancedCursorHideDelay; }
    QLabel* cursorHideDelayLabel() const { return _advancedCursorHideDelayValue; }
    QButtonGroup* playlistSort() const { return _playlistSort; }
    QComboBox* playlistLooping() const { return _playlistDefaultLoop; }
    QCheckBox* playlistSortNumerically() const { return _playlistSortNumerically; }
    QList<QAbstractButton*> playlistSortOnlyFilenames() const;
    QLineEdit* jumpInterval() const { return _jumpInterval; }
    QSpinBox* jumpIntervalStepper() const { return _jumpIntervalStepper; }
    QComboBox* overlayTextFontSizeMin() const { return _overlayTextFontSizeMin; }
    QPushButton* versionCheckNow() const { return _versionCheckNow; }
    QLineEdit* versionCheckLastTime() const { return _versionCheckLastTime; }
    QLineEdit* versionCheckStatus() const { return _versionCheckStatus; }
    QCheckBox* versionCheck() const { return _versionCheck; }
    QCheckBox* versionCheckBeta() const { return _versionCheckBeta; }
    QComboBox* versionCheckPeriod() const { return _versionCheckPeriod; }
    QCheckBox* feedbackShow() const { return _feedbackShow; }
    QCheckBox* subtitlesShow() const { return _subtitlesShow; }
    QComboBox* subtitlesDefaultFPS() const { return _subtitlesDefaultFPS; }
    CNOverlayStyleController* subtitlesStyleController() const { return _subtitlesStyleController.get(); }
    CNOverlayStyleController* feedbackStyleController() const { return _feedbackStyleController.get(); }
    CNOverlayStyleController* displayStyleController() const { return _displayStyleController.get(); }
    CNOverlayStyleController* mainWindowStyleController() const { return _mainWindowStyleController.get(); }
    // The buttons that open the style editors.
    QPushButton* styleButton(const CNOverlayStyleController* editor) const;

  private:
    // How a control of the settings table shows and writes its setting.
    enum class SettingKind {
        Check,      // a check box: a bool
        Choice,     // a pop-up of tagged items: the chosen item's tag (none chosen: nothing written)
        Cells,      // radio buttons: the checked button's id
        BoolCells,  // radio buttons with ids 0 and 1: a bool
        Slider,     // a slider: its value, written only when it differs from the setting
    };
    struct Setting {
        QObject* control;  // a QCheckBox, QComboBox, QButtonGroup or QSlider, as `kind` says
        const QString* key;
        SettingKind kind;
        // Called with the control's value after it was read and before it is written (what the
        // control enables, the words beside it); may be empty.
        std::function<void(int value)> follow;
    };
    // The table, made once the window is built.
    void makeSettings();
    void connectSetting(const Setting& setting);
    void readSetting(const Setting& setting);
    void writeSetting(const Setting& setting);
    static int settingValue(const Setting& setting);
    // The action of every control in the table.
    void controlChanged(const QObject* control);

    void awakeFromNib();
    void buildWindow();
    QWidget* buildMovieTab();
    QWidget* buildPlaylistTab();
    QWidget* buildSubtitlesTab();
    QWidget* buildOverlaysTab();
    QWidget* buildAdvancedTab();
    QWidget* buildUpdatesTab();
    QPushButton* styleEditorButton(const char* title, CNOverlayStyleController* editor, QWidget* parent);
    void buildEncodingPopUp();
    void addEncodingItem(int index, const QString& title);
    void removeEncodingItem(const QString& title);
    void selectEncodingTitle(const QString& title);
    void checkMoreEncodingsItem(const QString& title, bool on);
    // Shows the default encoding in the pop-up and checks it under "More Encodings".
    void syncEncodingPopUp();
    // Shows "Automatic" under "More Encodings" only while the short list lacks it.
    void offerAutomaticOnce();

    // Writes `value` under `key` with the trace line, and announces it.
    void write(const QString& key, const QVariant& value, const QString& logged);
    void writeBool(const QString& key, bool on);
    void writeTag(const QString& key, int tag);

    void _playlistGroupSetEnabled(bool enabled);
    void _subtitlesGroupSetEnabled(bool enabled);
    void _feedbackGroupSetEnabled(bool enabled);
    void _versionGroupSetEnabled(bool enabled);
    void _updateCursorHideDelayValue(int delay);
    // Shows the looping mode in force in the looping pop-up.
    void _showLooping();
    void _updateLastCheckedStatus();
    // Shows `date` in the last-checked field, through its formatter when it has one.
    void showLastCheckedDate(const QDateTime& date);

    QCheckBox* _movieAutofetchSubtitles = nullptr;
    QComboBox* _movieDefaultSize = nullptr;
    QCheckBox* _movieHideOnDeactivate = nullptr;
    QButtonGroup* _movieOpenSavedPlaylist = nullptr;
    QCheckBox* _moviePauseOnDeactivate = nullptr;
    QCheckBox* _movieResume = nullptr;
    QCheckBox* _movieShowController = nullptr;
    QLineEdit* _jumpInterval = nullptr;
    QSpinBox* _jumpIntervalStepper = nullptr;
    QCheckBox* _volumeSave = nullptr;
    QComboBox* _mainWindowLayer = nullptr;
    QButtonGroup* _playlistSort = nullptr;
    QCheckBox* _playlistSortNumerically = nullptr;
    QButtonGroup* _playlistSortOnlyFilenames = nullptr;
    QCheckBox* _playlistAutoPlay = nullptr;
    QCheckBox* _playlistAutoNext = nullptr;
    QCheckBox* _playlistAutoQuit = nullptr;
    QComboBox* _playlistDefaultLoop = nullptr;
    QCheckBox* _subtitlesShow = nullptr;
    QCheckBox* _subtitlesWiderSearch = nullptr;
    QPushButton* _subtitlesDefaultEncoding = nullptr;
    std::unique_ptr<QMenu> _subtitlesAvailableEncodings;
    QComboBox* _subtitlesDefaultFPS = nullptr;
    std::unique_ptr<CNOverlayStyleController> _subtitlesStyleController;
    QSlider* _advancedCursorHideDelay = nullptr;
    QLabel* _advancedCursorHideDelayValue = nullptr;
    QCheckBox* _advancedEnableTrace = nullptr;
    QComboBox* _overlayTextFontSizeMin = nullptr;
    QLabel* _overlayTextFontSizeMinLabel = nullptr;
    QCheckBox* _feedbackShow = nullptr;
    QCheckBox* _displaySaveState = nullptr;
    QCheckBox* _versionCheck = nullptr;
    QCheckBox* _versionCheckBeta = nullptr;
    QComboBox* _versionCheckPeriod = nullptr;
    QLineEdit* _versionCheckLastTime = nullptr;
    QPushButton* _versionCheckNow = nullptr;
    // The date format of the last-checked field; taken off while a check runs or none was made.
    std::unique_ptr<QLocale> _versionCheckLastTimeFormatter;
    bool _versionCheckLastTimeHasFormatter = true;
    QLineEdit* _versionCheckStatus = nullptr;
    std::unique_ptr<QDialog> _window;
    std::unique_ptr<CNOverlayStyleController> _feedbackStyleController;
    std::unique_ptr<CNOverlayStyleController> _displayStyleController;
    std::unique_ptr<CNOverlayStyleController> _mainWindowStyleController;

    QTabWidget* _tabs = nullptr;
    QMenu* _encodingMenu = nullptr;  // the pop-up's menu (owned by the pop-up)
    QList<QPair<const CNOverlayStyleController*, QPushButton*>> _styleButtons;
    std::vector<Setting> _settings;
    Hooks _hooks;
    platform::Observers _observers;
};
