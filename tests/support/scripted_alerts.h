#pragma once
// An alert presenter for tests: answers from a script instead of showing anything, and keeps
// every alert it was given.

#include "app/alert_presenter.h"

#include <QList>

#include <functional>

namespace testing_support {

class ScriptedAlerts : public CNAlertPresenter {
  public:
    // Answers in order; once they run out, the answer is the one Escape gives (the other
    // button when there is one, else the alternate, else the default).
    QList<int> answers;
    QList<CNAlert> shown;
    // Runs while each alert is "up", before it is answered.
    std::function<void(const CNAlert&)> whileShown;

    int runAlert(const CNAlert& alert) override;
    QStringList titles() const;
};

}  // namespace testing_support
