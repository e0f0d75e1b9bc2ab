#pragma once
// Localized strings. Every user-visible text is looked up by its English key; a key without a
// translation shows itself. Texts with placeholders are formats, filled after the lookup.
//
// Every key is written where it is defined as QT_TRANSLATE_NOOP("Localizable", "key"), whether
// it is handed to CNLocalizedString at once or kept in a table or a variable first: that is how
// lupdate finds it for the tables in resources/translations (the build's update_translations
// target). A bare CNLocalizedString("key") works but is never translated; the tests reject it.

#include <QString>
#include <QStringList>

#include <initializer_list>

// The text for `key` in the user's language (the key itself when untranslated).
QString CNLocalizedString(const char* key);
QString CNLocalizedString(const QString& key);

// Fills the placeholders of a looked-up format in order: each "%@", "%d" or "%s" takes the next
// argument; "%1" ... "%9" take that argument, for translations that reorder them; "%%" is a
// percent sign. Placeholders without an argument stay as they are.
QString CNStringWithFormat(const QString& format, std::initializer_list<QString> arguments);

namespace platform {
// The language the program speaks for a user who prefers `uiLanguages` in this order (as
// QLocale::uiLanguages() gives them from the desktop: "fr-FR", "de-AT", "de"...): the first one
// the program has a table for, and "en" when English comes first or none has one. The name is
// that of the table: "fr", "de", "en".
QString translationLanguage(const QStringList& uiLanguages);

// The translation of the resource file `path` (":/help.html") for the program's language: the
// file with the language's name before its extension (":/help_fr.html") where there is one,
// `path` itself otherwise.
QString translatedResourcePath(const QString& path);

// Loads the translations for the user's UI languages; call once after creating the application.
// The English table (the texts of the keys that are names) lies under the user's language, which
// also brings Qt's own texts of its dialogs when the system has them.
void installTranslations();
}  // namespace platform
