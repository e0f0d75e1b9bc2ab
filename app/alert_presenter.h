#pragma once
// CNAlertPresenter: how the launch-time dialogs and the version check put a question to the
// user. The application gives them the message-box implementation (CNMessageBoxAlerts); tests
// give a scripted one. Main thread only; `runAlert` is modal and returns the button chosen.

#include <QString>

// One alert: a title, an explanatory text and up to three buttons. An empty button title
// leaves that button out; the default button is always there ("OK" when its title is empty).
// Both texts are shown exactly as given: they may come from a server and are never read as
// markup or as a format.
struct CNAlert {
    QString title;
    QString message;
    QString defaultButton;
    QString alternateButton;
    QString otherButton;
};

class CNAlertPresenter {
  public:
    // What `runAlert` answers: the default, the alternate or the other button.
    enum Answer { kAlertDefaultReturn = 1, kAlertAlternateReturn = 0, kAlertOtherReturn = -1 };

    virtual ~CNAlertPresenter() = default;
    virtual int runAlert(const CNAlert& alert) = 0;
};
