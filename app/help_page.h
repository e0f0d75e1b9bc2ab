#pragma once
// The help window's page: the key list in the program's language (the page help.html or its
// translation), naming the file the player keeps its settings in.

#include <QString>

// The page for the settings file of the shared store.
QString CNHelpPageHTML();
// The page naming `settingsPath`.
QString CNHelpPageHTML(const QString& settingsPath);
