#include "app/message_box_alerts.h"

#include "platform/core/application.h"
#include "platform/core/localization.h"

#include <QApplication>
#include <QLabel>
#include <QMessageBox>
#include <QPushButton>

const char* const CNMessageBoxAlerts::kObjectName = "CNAlert";

int CNMessageBoxAlerts::runAlert(const CNAlert& alert) {
    QMessageBox box(QApplication::activeWindow());
    box.setObjectName(QLatin1String(kObjectName));
    box.setIcon(QMessageBox::Information);
    box.setWindowTitle(alert.title);
    box.setTextFormat(Qt::PlainText);
    box.setText(alert.title);
    box.setInformativeText(alert.message);
    // The informative text has a label of its own, which would otherwise guess rich text from
    // the text's look ("<b>" in a version string from a server).
    for (QLabel* label : box.findChildren<QLabel*>()) {
        label->setTextFormat(Qt::PlainText);
        label->setOpenExternalLinks(false);
    }
    QPushButton* def = box.addButton(alert.defaultButton.isEmpty()
                                         ? CNLocalizedString(QT_TRANSLATE_NOOP("Localizable", "OK"))
                                         : alert.defaultButton,
                                     QMessageBox::AcceptRole);
    QPushButton* alt =
        alert.alternateButton.isEmpty() ? nullptr : box.addButton(alert.alternateButton, QMessageBox::NoRole);
    QPushButton* other =
        alert.otherButton.isEmpty() ? nullptr : box.addButton(alert.otherButton, QMessageBox::RejectRole);
    box.setDefaultButton(def);
    box.setEscapeButton(other ? other : alt ? alt : def);
    // A quit closes the box (as its Escape answer) and waits until this has returned.
    const bool answered = platform::Application::shared()->runModalDialog(&box).has_value();
    QAbstractButton* clicked = answered ? box.clickedButton() : nullptr;
    if (other && clicked == other) return kAlertOtherReturn;
    if (alt && clicked == alt) return kAlertAlternateReturn;
    if (clicked == def) return kAlertDefaultReturn;
    // Closed without a button (by a quit, or refused while one is under way): the Escape answer.
    return other ? kAlertOtherReturn : alt ? kAlertAlternateReturn : kAlertDefaultReturn;
}
