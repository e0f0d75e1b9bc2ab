#pragma once
// Names of languages in another language, from ICU's locale data.

#include <QByteArray>
#include <QString>

namespace platform {

// The ICU locale identifier of a BCP 47 language tag ("fr-CA" -> "fr_CA"); empty with a
// non-zero `*status` when ICU cannot make one.
QByteArray localeIDForLanguageTag(const QString& tag, int* status);

// Whether `code` names a language ICU knows (a two- or three-letter ISO 639 code). `*status`
// is 0 when it does, non-zero otherwise.
bool isKnownLanguageCode(const QByteArray& code, int* status);

// The name of the language of locale `code` (its language only, not region or script),
// written in the language of locale `displayLocale`, truncated to at most 32 UTF-16 units.
// Empty with a non-zero `*status` on failure.
QString displayNameOfLanguage(const QByteArray& code, const QByteArray& displayLocale, int* status);

}  // namespace platform
