#include "platform/window/panels.h"

#include "platform/core/application.h"
#include "platform/core/localization.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QFileDialog>
#include <QFileInfo>
#include <QItemSelectionModel>
#include <QListView>
#include <QMessageBox>
#include <QPushButton>
#include <QTreeView>

namespace platform {
namespace {

// A file dialog that accepts files and folders together: Qt's own dialog offers either, so
// the selection is taken from its views when the user confirms.
class FilesAndFoldersDialog : public QFileDialog {
  public:
    explicit FilesAndFoldersDialog(QWidget* parent) : QFileDialog(parent) {
        setOption(QFileDialog::DontUseNativeDialog, true);
        setFileMode(QFileDialog::ExistingFiles);
        for (auto* view : findChildren<QAbstractItemView*>()) {
            if (qobject_cast<QListView*>(view) || qobject_cast<QTreeView*>(view))
                view->setSelectionMode(QAbstractItemView::ExtendedSelection);
        }
    }

    QStringList chosen;

    void accept() override {
        chosen.clear();
        for (auto* view : findChildren<QAbstractItemView*>()) {
            if (!view->selectionModel() ||
                !(qobject_cast<QListView*>(view) || qobject_cast<QTreeView*>(view)))
                continue;
            for (const QModelIndex& index : view->selectionModel()->selectedRows()) {
                const QString name = index.data().toString();
                const QString path = directory().absoluteFilePath(name);
                if (QFileInfo::exists(path) && !chosen.contains(path)) chosen.append(path);
            }
        }
        if (chosen.isEmpty()) {
            QFileDialog::accept();
            chosen = selectedFiles();
            return;
        }
        QDialog::accept();
    }
};

}  // namespace

int DialogPanels::runOpenPanel(const QString& directory, const QStringList& extensions, QStringList* paths) {
    FilesAndFoldersDialog dialog(QApplication::activeWindow());
    dialog.setWindowTitle(CNLocalizedString(QT_TRANSLATE_NOOP("Localizable", "Open")));
    if (!directory.isEmpty() && QFileInfo(directory).isDir()) dialog.setDirectory(directory);
    if (!extensions.isEmpty()) {
        QStringList patterns;
        for (const QString& e : extensions)
            patterns << QStringLiteral("*.") + e << QStringLiteral("*.") + e.toUpper();
        dialog.setNameFilter(CNLocalizedString(QT_TRANSLATE_NOOP("Localizable", "Movies")) +
                             QStringLiteral(" (") + patterns.join(u' ') + QStringLiteral(")"));
    }
    if (Application::shared()->runModalDialog(&dialog) != QDialog::Accepted) return 0;
    if (paths) *paths = dialog.chosen;
    return 1;
}

int DialogPanels::runAlertPanel(const QString& title, const QString& message, const QString& defaultButton,
                                const QString& alternateButton, const QString& otherButton) {
    QMessageBox box(QApplication::activeWindow());
    box.setWindowTitle(title);
    box.setText(title);
    box.setInformativeText(message);
    box.setIcon(QMessageBox::Warning);
    QPushButton* def = box.addButton(
        defaultButton.isEmpty() ? CNLocalizedString(QT_TRANSLATE_NOOP("Localizable", "OK")) : defaultButton,
        QMessageBox::AcceptRole);
    QPushButton* alt =
        alternateButton.isEmpty() ? nullptr : box.addButton(alternateButton, QMessageBox::RejectRole);
    QPushButton* other =
        otherButton.isEmpty() ? nullptr : box.addButton(otherButton, QMessageBox::DestructiveRole);
    box.setDefaultButton(def);
    if (!Application::shared()->runModalDialog(&box)) return cancelAnswer(alternateButton, otherButton);
    QAbstractButton* clicked = box.clickedButton();
    if (alt && clicked == alt) return 0;
    if (other && clicked == other) return -1;
    return 1;
}

}  // namespace platform
