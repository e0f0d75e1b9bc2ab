/*
 * An alert is recorded before the hook runs and its answer is picked after it, so the hook can
 * still queue the answer to the very alert it sees.
 */
#include "support/scripted_alerts.h"

#include <QStringList>

namespace testing_support {

int ScriptedAlerts::runAlert(const CNAlert& alert) {
    shown.append(alert);
    if (whileShown) whileShown(alert);
    if (!answers.isEmpty()) return answers.takeFirst();
    if (!alert.otherButton.isEmpty()) return kAlertOtherReturn;
    if (!alert.alternateButton.isEmpty()) return kAlertAlternateReturn;
    return kAlertDefaultReturn;
}

QStringList ScriptedAlerts::titles() const {
    QStringList titles;
    for (const CNAlert& a : shown) titles << a.title;
    return titles;
}

}  // namespace testing_support
