#pragma once
// Localized strings. Every user-visible text is looked up by its English key; a key without a
// translation shows itself. Texts with placeholders are formats, filled after the lookup.

#include <QString>

#include <initializer_list>

// The text for `key` in the user's language (the key itself when untranslated).
QString CNLocalizedString(const char* key);
QString CNLocalizedString(const QString& key);

// Fills the placeholders of a looked-up format in order: each "%@", "%d" or "%s" takes the next
// argument; "%1" ... "%9" take that argument, for translations that reorder them; "%%" is a
// percent sign. Placeholders without an argument stay as they are.
QString CNStringWithFormat(const QString& format, std::initializer_list<QString> arguments);

namespace platform {
// Loads the translations for the user's UI languages; call once after creating the application.
void installTranslations();
}  // namespace platform
