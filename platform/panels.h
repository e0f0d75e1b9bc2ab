#pragma once
// Modal panels: the Open panel and alert panels.

#include <QString>
#include <QStringList>

namespace platform {

// The Open panel: several files or folders may be chosen; files are restricted to the given
// lower-case extensions (an empty list allows every file). Returns 1 when the user confirmed,
// with the chosen absolute paths in `paths`, else 0.
int runOpenPanel(const QStringList& extensions, QStringList* paths);

// An alert with up to three buttons (empty titles are left out; an empty default title
// shows "OK"). Returns 1 for the default button, 0 for the alternate and -1 for the other.
int runAlertPanel(const QString& title, const QString& message, const QString& defaultButton,
                  const QString& alternateButton = QString(), const QString& otherButton = QString());

// Test hook: while set, panels are not shown and answer through the hook instead.
struct PanelHooks {
    int (*openPanel)(const QStringList& extensions, QStringList* paths) = nullptr;
    int (*alertPanel)(const QString& title, const QString& message) = nullptr;
};
void setPanelHooks(const PanelHooks& hooks);

}  // namespace platform
