// CNPreferencesController, the encodings: the encoding pop-up offers the short list of encodings
// ("CNSubtitlesEncodingsList", sorted by title), a separator, and "More Encodings" with all of
// them; choosing one there puts it at the front of the list, dropping the oldest beyond
// "CNSubtitlesEncodingsListSize". "Automatic" is a way of reading rather than an encoding: the
// pop-up offers it once, in the short list while the list holds it, under "More Encodings"
// otherwise.

#include "app/preferences_controller.h"

#include "platform/core/localization.h"
#include "settings/keys.h"
#include "settings/user_defaults.h"
#include "subtitles/string_encodings.h"

#include <QDialog>
#include <QMenu>
#include <QPushButton>

#include <algorithm>

namespace {

platform::UserDefaults* defaults() {
    return CNUserDefaults::standardUserDefaults();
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
        QObject::connect(item, &QAction::triggered, _window.get(), [this, name] {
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
    QObject::connect(item, &QAction::triggered, _window.get(), [this, title] { chooseEncoding(title); });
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

void CNPreferencesController::syncEncodingPopUp() {
    const QString encodingName = KTStringEncodings::localizedNameOfStringEncoding(
        static_cast<uint32_t>(defaults()->integerForKey(CNSubtitlesDefaultEncoding)));
    selectEncodingTitle(encodingName);
    for (QAction* item : _subtitlesAvailableEncodings->actions())
        item->setChecked(item->text() == encodingName);
    offerAutomaticOnce();
}

void CNPreferencesController::offerAutomaticOnce() {
    const QString automatic = KTStringEncodings::localizedNameOfStringEncoding(kCNAutomaticStringEncoding);
    const bool listed = encodingPopUpTitles().contains(automatic);
    for (QAction* item : _subtitlesAvailableEncodings->actions()) {
        if (item->text() == automatic) item->setVisible(!listed);
    }
}

void CNPreferencesController::chooseEncoding(const QString& title) {
    selectEncodingTitle(title);
    changeSubtitlesDefaultEncoding(_subtitlesDefaultEncoding);
}

// Choosing

void CNPreferencesController::changeSubtitlesDefaultEncoding(QWidget*) {
    KTStringEncodings* table = KTStringEncodings::sharedManager();
    const QString title = selectedEncodingTitle();
    const uint32_t e = table->encodingForLocalizedEncodingName(title);
    if (e == kCNInvalidStringEncoding) return;  // nothing chosen
    const auto o = static_cast<uint32_t>(defaults()->integerForKey(CNSubtitlesDefaultEncoding));
    if (e == o) return;
    checkMoreEncodingsItem(KTStringEncodings::localizedNameOfStringEncoding(o), false);
    checkMoreEncodingsItem(title, true);
    QList<uint32_t> list = encodingList();
    if (const qsizetype index = list.indexOf(e); index > 0) {
        list.move(index, 0);
        storeEncodingList(list);
    }
    write(CNSubtitlesDefaultEncoding, QVariant::fromValue<qlonglong>(e), title);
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
        offerAutomaticOnce();
    }
    chooseEncoding(title);
}
