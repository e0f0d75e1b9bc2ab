#pragma once
// Panels that show nothing: they record what they were asked and answer as told.

#include "platform/window/panels.h"

#include <QString>
#include <QStringList>

#include <functional>

namespace testing_support {

class FakePanels : public platform::Panels {
  public:
    struct Alert {
        QString title, message, defaultButton, alternateButton, otherButton;
    };

    int runOpenPanel(const QString& directory, const QStringList& extensions, QStringList* paths) override {
        openPanelDirectories << directory;
        openPanelExtensions = extensions;
        if (openPanelAnswer == 1 && paths) *paths = openPanelPaths;
        return openPanelAnswer;
    }
    int runAlertPanel(const QString& title, const QString& message, const QString& defaultButton,
                      const QString& alternateButton, const QString& otherButton) override {
        alerts.push_back({title, message, defaultButton, alternateButton, otherButton});
        // What happens while the alert is open (its own pass of the event loop).
        if (whileAlertIsOpen) {
            auto during = whileAlertIsOpen;
            during(static_cast<int>(alerts.size()));
        }
        return alertAnswer;
    }

    int openPanels() const { return static_cast<int>(openPanelDirectories.size()); }
    QStringList alertTitles() const {
        QStringList out;
        for (const Alert& a : alerts) out << a.title;
        return out;
    }
    QStringList alertMessages() const {
        QStringList out;
        for (const Alert& a : alerts) out << a.message;
        return out;
    }
    void clear() {
        alerts.clear();
        openPanelDirectories.clear();
    }

    QList<Alert> alerts;
    int alertAnswer = 1;
    // Called with the alert's number (1 for the first) while it is "open".
    std::function<void(int)> whileAlertIsOpen;

    QStringList openPanelDirectories;
    QStringList openPanelExtensions;
    QStringList openPanelPaths;
    int openPanelAnswer = 0;
};

}  // namespace testing_support
