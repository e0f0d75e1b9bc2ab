#include "playlist/open_url_panel.h"

#include "platform/core/application.h"
#include "platform/core/localization.h"
#include "platform/core/log.h"
#include "platform/window/window_layer.h"
#include "playback/full_screen_window.h"
#include "playback/main_interface.h"
#include "playlist/url_lists.h"
#include "settings/keys.h"
#include "settings/user_defaults.h"

#include <QApplication>
#include <QCloseEvent>
#include <QComboBox>
#include <QDialog>
#include <QDialogButtonBox>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QVBoxLayout>
#include <QWindow>

#include <utility>

namespace {

// One form: its close and Escape are the panel's Cancel, its closing the panel's save.
class URLForm : public QDialog {
  public:
    explicit URLForm(CNOpenURLPanel* owner) : _owner(owner) {}

  protected:
    // The form's own closing (no reject here: the panel decides what a close means).
    void closeEvent(QCloseEvent* event) override {
        _owner->windowWillClose(this);
        event->accept();
    }
    // Escape, and the window's close button while the run is on.
    void reject() override {
        if (_owner->panel() == this && isVisible()) {
            _owner->doOpenURL(CNOpenURLPanel::kCancelTag);
        } else {
            QDialog::reject();
        }
    }
    void accept() override { _owner->doOpenURL(CNOpenURLPanel::kOkTag); }
    // Ctrl+Return is OK and Alt+Return OK with Alt held, in both forms: the several-line form,
    // where a plain Return makes a new line, is confirmed from the keyboard too. The entries
    // leave these keys to the form.
    void keyPressEvent(QKeyEvent* event) override {
        const bool enter = event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter;
        const Qt::KeyboardModifiers held = event->modifiers() & ~Qt::KeypadModifier;
        if (enter && (held == Qt::AltModifier || held == Qt::ControlModifier)) {
            event->accept();
            if (_owner->panel() == this && isVisible()) _owner->confirmFromKeyboard(held == Qt::AltModifier);
            return;
        }
        QDialog::keyPressEvent(event);
    }

  private:
    CNOpenURLPanel* _owner;
};

// OK (tag 1, the default button) and Cancel (tag 0) under `form`'s entry; gives OK.
QPushButton* addButtons(CNOpenURLPanel* owner, QDialog* form, QVBoxLayout* layout,
                        QPushButton** cancelButton) {
    auto* box = new QDialogButtonBox(form);
    QPushButton* cancel = box->addButton(CNLocalizedString(QT_TRANSLATE_NOOP("Localizable", "Cancel")),
                                         QDialogButtonBox::RejectRole);
    QPushButton* ok = box->addButton(CNLocalizedString(QT_TRANSLATE_NOOP("Localizable", "OK")),
                                     QDialogButtonBox::AcceptRole);
    ok->setDefault(true);
    // The modifiers are those of the click itself: Alt+click adds.
    QObject::connect(ok, &QPushButton::clicked, owner, [owner] {
        const bool alt = QGuiApplication::keyboardModifiers().testFlag(Qt::AltModifier);
        owner->doOpenURL(CNOpenURLPanel::kOkTag, alt);
    });
    QObject::connect(cancel, &QPushButton::clicked, owner,
                     [owner] { owner->doOpenURL(CNOpenURLPanel::kCancelTag); });
    layout->addWidget(box);
    *cancelButton = cancel;
    return ok;
}

}  // namespace

namespace {

// Becomes null by itself when the panel is deleted, so releaseSharedPanel cannot delete it twice.
QPointer<CNOpenURLPanel> gSharedPanel;

// The shared panel and its forms go while the application can still take widgets down.
void releaseSharedPanel() {
    delete gSharedPanel.data();
}

}  // namespace

CNOpenURLPanel* CNOpenURLPanel::openURLPanel() {
    if (!gSharedPanel) {
        gSharedPanel = new CNOpenURLPanel;
        qAddPostRoutine(releaseSharedPanel);
    }
    return gSharedPanel;
}

CNOpenURLPanel::CNOpenURLPanel() = default;

CNOpenURLPanel::~CNOpenURLPanel() {
    // The forms have no parent widget that would delete them, so the panel does it here.
    delete _panelS.data();
    delete _panelM.data();
}

void CNOpenURLPanel::loadPanels() {
    // If either form is gone, both are rebuilt. The plain widget pointers go stale with their
    // form, and each is assigned again below before awakeFromNib uses it.
    if (_panelS && _panelM) return;
    delete _panelS.data();
    delete _panelM.data();

    auto* single = new URLForm(this);
    single->setWindowTitle(CNLocalizedString(QT_TRANSLATE_NOOP("Localizable", "Open URL")));
    auto* singleLayout = new QVBoxLayout(single);
    singleLayout->addWidget(
        new QLabel(CNLocalizedString(QT_TRANSLATE_NOOP("Localizable", "Movie URL:")), single));
    _urlCombo = new QComboBox(single);
    _urlCombo->setEditable(true);
    // The recent list changes only when a URL is opened, never on Return in the entry.
    _urlCombo->setInsertPolicy(QComboBox::NoInsert);
    _urlCombo->setMinimumWidth(480);
    singleLayout->addWidget(_urlCombo);
    _btnOkS = addButtons(this, single, singleLayout, &_btnCancelS);
    connect(_urlCombo, &QComboBox::editTextChanged, this, [this] { controlTextDidChange(); });
    // Qt sends activated only for a choice made by the user, so the setCurrentIndex calls in the
    // code do not come through here.
    connect(_urlCombo, &QComboBox::activated, this, [this](int index) { comboBoxSelectionDidChange(index); });
    _panelS = single;

    auto* multi = new URLForm(this);
    multi->setWindowTitle(CNLocalizedString(QT_TRANSLATE_NOOP("Localizable", "Open URLs")));
    auto* multiLayout = new QVBoxLayout(multi);
    multiLayout->addWidget(
        new QLabel(CNLocalizedString(QT_TRANSLATE_NOOP("Localizable", "Movie URLs, one a line:")), multi));
    _urlText = new QPlainTextEdit(multi);
    _urlText->setMinimumSize(480, 200);
    multiLayout->addWidget(_urlText);
    _btnOkM = addButtons(this, multi, multiLayout, &_btnCancelM);
    // Return makes a new line here, not OK.
    _btnOkM->setDefault(false);
    _btnOkM->setAutoDefault(false);
    connect(_urlText, &QPlainTextEdit::textChanged, this, [this] { textDidChange(); });
    _panelM = multi;

    awakeFromNib();
}

void CNOpenURLPanel::awakeFromNib() {
    auto* defaults = CNUserDefaults::standardUserDefaults();
    if (_urlCombo) {
        for (const QVariant& entry : defaults->arrayForKey(CNOpenURLRecentListS)) {
            if (entry.typeId() == QMetaType::QString) _urlCombo->addItem(entry.toString());
        }
        // A combo box that was empty selects the first entry added to it, so the selection and the
        // text are cleared to start with an empty line.
        _urlCombo->setCurrentIndex(-1);
        _urlCombo->clearEditText();
    }
    if (_urlText) {
        const QVariant text = defaults->objectForKey(CNOpenURLRecentListM);
        if (text.typeId() == QMetaType::QString) _urlText->setPlainText(text.toString());
    }
    _validateOkButton();
}

int CNOpenURLPanel::runModalWithType(int32_t type) {
    _type = type;
    if (!_panelS || !_panelM) loadPanels();
    _panel = type == kMultiLine ? _panelM : _panelS;
    _validateOkButton();
    if (!_panel) return kCancelTag;
    placeAboveMainWindow();
    focusEntry();
    _adds = false;
    _running = true;
    const int result = platform::Application::shared()->runModalForWindow(_panel);
    // Still running: a quit closed the form (hidden, never closed). It keeps its text as Cancel
    // does.
    if (std::exchange(_running, false)) _saveURLs();
    returnKeysToMainWindow();
    return result;
}

void CNOpenURLPanel::focusEntry() {
    // A click on OK left the keys on the button; the next run gives them back to the entry.
    if (_panel == _panelS && _urlCombo) {
        _urlCombo->setFocus(Qt::OtherFocusReason);
        if (QLineEdit* line = _urlCombo->lineEdit()) line->selectAll();
    } else if (_panel == _panelM && _urlText) {
        _urlText->setFocus(Qt::OtherFocusReason);
    }
}

void CNOpenURLPanel::placeAboveMainWindow() {
    CNFullScreenWindow* main = _main ? _main->window() : nullptr;
    QWidget* mainWidget = main ? main->widget() : nullptr;
    QDialog* panel = _panel.data();
    if (!mainWidget || !panel) return;
    // A main window kept above ordinary windows has the panel kept above it in turn.
    const bool onTop = main->level() > platform::kNormalWindowLevel;
    // Changing a window flag hides the widget and may renew its native window, so this is done
    // only on a difference, and before the window handle is used below.
    if (panel->windowFlags().testFlag(Qt::WindowStaysOnTopHint) != onTop)
        panel->setWindowFlag(Qt::WindowStaysOnTopHint, onTop);
    // Asking for the id forces the native window into being; before a first show, windowHandle()
    // would otherwise be null and no transient parent could be set.
    panel->winId();
    if (panel->windowHandle() && mainWidget->windowHandle())
        panel->windowHandle()->setTransientParent(mainWidget->windowHandle());
    // Over the middle of the main window's screen.
    panel->adjustSize();
    const QRect area = mainWidget->geometry();
    // The size must be settled by adjustSize first. For a main window of 1920 x 1080 at the origin
    // the centre is (959, 539), so a panel of 500 x 120 goes to (709, 479).
    panel->move(area.center() - QPoint(panel->width() / 2, panel->height() / 2));
}

void CNOpenURLPanel::returnKeysToMainWindow() {
    CNFullScreenWindow* main = _main ? _main->window() : nullptr;
    QWidget* mainWidget = main ? main->widget() : nullptr;
    // A hidden main window is neither raised nor activated.
    if (!mainWidget || !mainWidget->isVisible()) return;
    mainWidget->raise();
    mainWidget->activateWindow();
}

QString CNOpenURLPanel::_urlComboString() const {
    return _urlCombo ? _urlCombo->currentText() : QString();
}

QStringList CNOpenURLPanel::urlStrings() const {
    if (_type == kSingleLine) {
        const QString text = _urlComboString();
        return text.isEmpty() ? QStringList() : QStringList{text};
    }
    if (_type == kMultiLine && _urlText) {
        const QString text = _urlText->toPlainText();
        // Empty lines are kept at this stage: "a", an empty line and "b" give three strings.
        return text.isEmpty() ? QStringList() : text.split(u'\n');
    }
    return {};
}

QList<QUrl> CNOpenURLPanel::urls() const {
    // A URL pasted with a space or a line end around it is still that URL.
    QStringList lines;
    for (const QString& line : urlStrings()) lines << line.trimmed();
    return CNURLLists::urlsWithURLStrings(lines);
}

QStringList CNOpenURLPanel::rejectedStrings() const {
    QStringList rejected;
    for (const QString& line : urlStrings()) {
        const QString text = line.trimmed();
        if (!text.isEmpty() && CNURLLists::urlsWithURLStrings({text}).isEmpty()) rejected << text;
    }
    return rejected;
}

// Looks only at the form of the current _type, and only for the presence of text. Text that is no
// URL still enables OK, so a caller can get kOkTag together with an empty urls().
void CNOpenURLPanel::_validateOkButton() {
    if (_type == kSingleLine) {
        if (_btnOkS) _btnOkS->setEnabled(!_urlComboString().isEmpty());
    } else if (_type == kMultiLine) {
        if (_btnOkM && _urlText) _btnOkM->setEnabled(!_urlText->toPlainText().isEmpty());
    }
}

void CNOpenURLPanel::textDidChange() {
    _validateOkButton();
}

void CNOpenURLPanel::controlTextDidChange() {
    _validateOkButton();
}

void CNOpenURLPanel::comboBoxSelectionDidChange(int index) {
    if (index < 0 || !_urlCombo) {
        _validateOkButton();
        return;
    }
    // The entry is read by its index, so the answer does not depend on whether the edit line
    // already shows it.
    if (_btnOkS) _btnOkS->setEnabled(!_urlCombo->itemText(index).isEmpty());
}

// Keeps the newest URL at the end. With a size of 3, adding d to a, b, c removes a and leaves b,
// c, d; adding a to a, b, c only moves it, giving b, c, a. The caller must have checked _urlCombo.
void CNOpenURLPanel::_addRecentURL(const QString& text) {
    const int size =
        static_cast<int>(CNUserDefaults::standardUserDefaults()->integerForKey(CNOpenURLRecentListSSize));
    // Keeps controlTextDidChange from running for each passing text while entries are moved;
    // signals resume on return.
    const QSignalBlocker quiet(_urlCombo);
    // Case matters, so two URLs that differ only in case are separate entries.
    const int existing = _urlCombo->findText(text, Qt::MatchExactly | Qt::MatchCaseSensitive);
    if (existing >= 0) {
        _urlCombo->removeItem(existing);
        _urlCombo->addItem(text);
    } else {
        const int before = _urlCombo->count();
        _urlCombo->addItem(text);
        if (before >= size && _urlCombo->count() > 0) _urlCombo->removeItem(0);
    }
    // Removing and adding entries must not change the entered text.
    _urlCombo->setCurrentIndex(_urlCombo->findText(text, Qt::MatchExactly | Qt::MatchCaseSensitive));
    _urlCombo->setEditText(text);
}

void CNOpenURLPanel::doOpenURL(int tag, bool adding) {
    _adds = tag == kOkTag && adding;
    if (tag == kOkTag) {
        const QList<QUrl> chosen = urls();
        if (!chosen.isEmpty()) {
            if (gTracingEnabled) {
                QStringList list;
                for (const QUrl& url : chosen) list << url.toString();
                platform::log(QStringLiteral("CNOpenURLPanel: Opening URLs: (%1)")
                                  .arg(list.join(QStringLiteral(", "))));
            }
            if (_type == kSingleLine && _urlCombo) _addRecentURL(_urlComboString());
        }
    }
    const bool running = _running;
    _running = false;
    if (_panel) _panel->close();
    if (running) platform::Application::shared()->stopModalWithCode(tag);
}

void CNOpenURLPanel::confirmFromKeyboard(bool adding) {
    // As a click on OK: only while it is enabled.
    QPushButton* ok = _type == kMultiLine ? _btnOkM : _btnOkS;
    if (ok && ok->isEnabled()) doOpenURL(kOkTag, adding);
}

void CNOpenURLPanel::windowWillClose(QWidget* window) {
    // _saveURLs chooses what to write by _type, which goes with the running form, so the closing
    // of the other form must not reach it.
    if (!window || window != _panel) return;
    _saveURLs();
    // Closed by the window system while the run is on: that is Cancel.
    if (_running) {
        _running = false;
        platform::Application::shared()->stopModalWithCode(kCancelTag);
    }
}

void CNOpenURLPanel::_saveURLs() {
    auto* defaults = CNUserDefaults::standardUserDefaults();
    if (_type == kSingleLine) {
        if (!_urlCombo) return;
        QStringList list;
        // Only the list's entries are written, from oldest to newest. A line that was typed but
        // not added by _addRecentURL, as after Cancel, is not among them.
        for (int i = 0; i < _urlCombo->count(); ++i) list << _urlCombo->itemText(i);
        defaults->setObject(list, CNOpenURLRecentListS);
    } else if (_type == kMultiLine) {
        if (!_urlText) return;
        defaults->setObject(_urlText->toPlainText(), CNOpenURLRecentListM);
    }
}
