#pragma once
// Modal panels: the Open panel and alert panels, behind a small interface so that the
// controllers which show them receive the real dialogs or a stand-in (tests).

#include <QString>
#include <QStringList>

namespace platform {

class Panels {
  public:
    virtual ~Panels() = default;

    // The Open panel: several files or folders may be chosen; files are restricted to the given
    // lower-case extensions (an empty list allows every file). It starts in `directory` when that
    // names a folder. Returns 1 when the user confirmed, with the chosen absolute paths in
    // `paths`, else 0.
    virtual int runOpenPanel(const QString& directory, const QStringList& extensions, QStringList* paths) = 0;

    // An alert with up to three buttons (empty titles are left out; an empty default title
    // shows "OK"). Returns 1 for the default button, 0 for the alternate and -1 for the other.
    virtual int runAlertPanel(const QString& title, const QString& message, const QString& defaultButton,
                              const QString& alternateButton, const QString& otherButton) = 0;

    // The answer of an alert dismissed without a choice (a quit closed it): its Cancel button,
    // the alternate when there is one, else the other, else the default (the only button).
    static int cancelAnswer(const QString& alternateButton, const QString& otherButton) {
        if (!alternateButton.isEmpty()) return 0;
        if (!otherButton.isEmpty()) return -1;
        return 1;
    }
};

// The panels on screen: Qt dialogs run as the application's modal sessions, so a quit closes
// them as cancelled (application.h).
class DialogPanels final : public Panels {
  public:
    int runOpenPanel(const QString& directory, const QStringList& extensions, QStringList* paths) override;
    int runAlertPanel(const QString& title, const QString& message, const QString& defaultButton,
                      const QString& alternateButton, const QString& otherButton) override;
};

}  // namespace platform
