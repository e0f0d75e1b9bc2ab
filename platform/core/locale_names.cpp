#include "platform/core/locale_names.h"

#include <unicode/uloc.h>
#include <unicode/ustring.h>

namespace platform {

QByteArray localeIDForLanguageTag(const QString& tag, int* status) {
    UErrorCode error = U_ZERO_ERROR;
    char id[ULOC_FULLNAME_CAPACITY];
    int32_t parsed = 0;
    const QByteArray utf8 = tag.toUtf8();
    const int32_t length = uloc_forLanguageTag(utf8.constData(), id, sizeof id, &parsed, &error);
    if (U_FAILURE(error) || length <= 0 || length >= static_cast<int32_t>(sizeof id) || parsed == 0) {
        *status = U_FAILURE(error) ? static_cast<int>(error) : static_cast<int>(U_ILLEGAL_ARGUMENT_ERROR);
        return {};
    }
    *status = 0;
    return QByteArray(id, length);
}

bool isKnownLanguageCode(const QByteArray& code, int* status) {
    // ICU accepts any text as a locale; a language it knows has an ISO 639 three-letter form.
    bool letters = code.size() >= 2 && code.size() <= 3;
    for (char c : code) letters = letters && ((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'));
    if (!letters) {
        *status = static_cast<int>(U_ILLEGAL_ARGUMENT_ERROR);
        return false;
    }
    const char* iso3 = uloc_getISO3Language(code.toLower().constData());
    if (!iso3 || !*iso3) {
        *status = static_cast<int>(U_ILLEGAL_ARGUMENT_ERROR);
        return false;
    }
    *status = 0;
    return true;
}

QString displayNameOfLanguage(const QByteArray& code, const QByteArray& displayLocale, int* status) {
    UChar name[32];
    UErrorCode error = U_ZERO_ERROR;
    const int32_t length =
        uloc_getDisplayLanguage(code.constData(), displayLocale.constData(), name, 32, &error);
    if (error == U_BUFFER_OVERFLOW_ERROR) error = U_ZERO_ERROR;  // the name is cut at 32 units
    if (U_FAILURE(error)) {
        *status = static_cast<int>(error);
        return {};
    }
    *status = 0;
    const int32_t units = length < 32 ? length : 32;
    return QString::fromUtf16(reinterpret_cast<const char16_t*>(name), units);
}

}  // namespace platform
