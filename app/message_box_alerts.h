#pragma once
// CNMessageBoxAlerts: alerts as Qt message boxes over the active window. The default button
// answers Return; Escape answers the other button when there is one, else the alternate, else
// the default. Title and text are plain text.

#include "app/alert_presenter.h"

class QMessageBox;

class CNMessageBoxAlerts : public CNAlertPresenter {
  public:
    int runAlert(const CNAlert& alert) override;

    // Object name of the message box while it is shown (tests find it by this name).
    static const char* const kObjectName;
};
