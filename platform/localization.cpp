#include "platform/localization.h"

#include <QCoreApplication>
#include <QLocale>
#include <QTranslator>

QString CNLocalizedString(const char* key) {
    return QCoreApplication::translate("Localizable", key);
}

QString CNLocalizedString(const QString& key) {
    return CNLocalizedString(key.toUtf8().constData());
}

namespace platform {

void installTranslations() {
    auto* translator = new QTranslator(QCoreApplication::instance());
    if (translator->load(QLocale(), QStringLiteral("cinelle"), QStringLiteral("_"),
                         QStringLiteral(":/translations"))) {
        QCoreApplication::installTranslator(translator);
    } else {
        delete translator;
    }
}

}  // namespace platform
