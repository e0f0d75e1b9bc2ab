#pragma once
// CNOpenURLPanel: asks the user for movie URLs in a modal panel, in one of two forms chosen by
// the caller: a single line (an editable combo box listing the URLs opened before, oldest
// first, at most "CNOpenURLRecentListSSize" of them; "CNOpenURLRecentListS") or several lines
// (a text view, one URL a line, whose whole text is remembered in "CNOpenURLRecentListM").
// OK is enabled only while the entry holds text. The panel opens nothing: after OK (result
// 1) the caller reads `urls`, and `addsToPlaylist` says whether OK came with Alt held (an
// Alt+click on OK, or Alt+Return, which several desktops leave to the player where they take
// Alt+click for moving windows). Ctrl+Return is OK in both forms (Return alone makes a new line
// in the several-line one). Both forms remember their texts whether the run ends with OK,
// with Cancel, or with a quit of the player while the form is up.
//
// Each run starts with the keys in the entry: the single line's text (the URL opened last)
// selected, so that typing replaces it.
//
// The panel shows above the main full-screen window and takes the keys while it is up; when
// it closes, the keys go back to the main window. One shared instance for the whole run; its
// forms are made on first use. Main thread only.

#include <QDialog>
#include <QList>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QStringList>
#include <QUrl>

#include <cstdint>

class CNMainInterface;
class QComboBox;
class QPlainTextEdit;
class QPushButton;
class QWidget;

class CNOpenURLPanel : public QObject {
  public:
    // Forms of runModalWithType.
    enum : int32_t { kSingleLine = 0, kMultiLine = 1 };
    // Tags of the buttons; the modal result is the tag of the button that ended the run.
    enum : int { kCancelTag = 0, kOkTag = 1 };

    // The shared instance, made on first use.
    static CNOpenURLPanel* openURLPanel();

    CNOpenURLPanel();
    ~CNOpenURLPanel() override;
    CNOpenURLPanel(const CNOpenURLPanel&) = delete;
    CNOpenURLPanel& operator=(const CNOpenURLPanel&) = delete;

    // The window the panel shows above (not owned; null: none).
    void setMainInterface(const CNMainInterface* main) { _main = main; }

    // Shows the form of `type` (1 multi-line, anything else single-line) modally; the result is
    // the tag of the button that ended it (1 for OK).
    int runModalWithType(int32_t type);
    // The entered text: the line (type 0; empty when there is none), or the text split at each
    // line feed (type 1). `urls` takes each line without the white space around it, and drops
    // empty lines and text that is not a URL; `rejectedStrings` are those it drops that are not
    // empty, for the caller to report.
    QStringList urlStrings() const;
    QList<QUrl> urls() const;
    QStringList rejectedStrings() const;

    // A button of the running form: tag 1 with at least one URL updates the recent list (single
    // line); any tag closes the form and ends the modal run with the tag. `adding`: OK came with
    // Alt held.
    void doOpenURL(int tag, bool adding = false);
    // OK from the keyboard (Ctrl+Return; Alt+Return when `adding`), while OK is enabled.
    void confirmFromKeyboard(bool adding);
    // Whether the last run ended with OK given with Alt held: the URLs are added to the playlist
    // rather than replacing it.
    bool addsToPlaylist() const { return _adds; }

    // Delegate steps, called by the forms' widgets.
    void awakeFromNib();
    void windowWillClose(QWidget* window);
    void textDidChange();
    void controlTextDidChange();
    void comboBoxSelectionDidChange(int index);

    // The forms' widgets (made on first use by runModalWithType or loadPanels).
    void loadPanels();
    QDialog* panelS() const { return _panelS; }
    QComboBox* urlCombo() const { return _urlCombo; }
    QPushButton* btnOkS() const { return _btnOkS; }
    QDialog* panelM() const { return _panelM; }
    QPlainTextEdit* urlText() const { return _urlText; }
    QPushButton* btnOkM() const { return _btnOkM; }
    QPushButton* btnCancelS() const { return _btnCancelS; }
    QPushButton* btnCancelM() const { return _btnCancelM; }
    QDialog* panel() const { return _panel; }
    int32_t type() const { return _type; }

  private:
    QString _urlComboString() const;
    void _validateOkButton();
    void _saveURLs();
    void _addRecentURL(const QString& text);
    // Keeps the running form above the main window, and gives the keys back when it is gone.
    void placeAboveMainWindow();
    void returnKeysToMainWindow();
    // Puts the keys in the running form's entry, the single line's text selected.
    void focusEntry();

    QPointer<QDialog> _panelS;
    QComboBox* _urlCombo = nullptr;
    QPushButton* _btnOkS = nullptr;
    QPointer<QDialog> _panelM;
    QPlainTextEdit* _urlText = nullptr;
    QPushButton* _btnOkM = nullptr;
    QPushButton* _btnCancelS = nullptr;
    QPushButton* _btnCancelM = nullptr;
    QPointer<QDialog> _panel;
    int32_t _type = kSingleLine;
    bool _running = false;
    bool _adds = false;
    const CNMainInterface* _main = nullptr;
};
