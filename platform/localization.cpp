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

QString CNStringWithFormat(const QString& format, std::initializer_list<QString> arguments) {
    QString result;
    result.reserve(format.size() + 16);
    auto next = arguments.begin();
    for (qsizetype i = 0; i < format.size(); ++i) {
        const QChar c = format.at(i);
        if (c != u'%' || i + 1 >= format.size()) {
            result.append(c);
            continue;
        }
        const QChar kind = format.at(i + 1);
        if (kind == u'%') {
            result.append(u'%');
            ++i;
        } else if ((kind == u'@' || kind == u'd' || kind == u's') && next != arguments.end()) {
            result.append(*next++);
            ++i;
        } else if (kind.isDigit() && kind != u'0' &&
                   qsizetype(kind.digitValue()) <= qsizetype(arguments.size())) {
            // Translations may place the arguments in their own order: "%1", "%2" ...
            result.append(*(arguments.begin() + (kind.digitValue() - 1)));
            ++i;
        } else {
            result.append(c);
        }
    }
    return result;
}

namespace platform {

void installTranslations() {
    // The English table gives the texts of keys that are names rather than sentences
    // ("QTUnableToOpenFileError"); the user's own language, when there is a table for it, is
    // installed on top and falls back to English for what it lacks.
    auto install = [](const QLocale& locale) {
        auto* translator = new QTranslator(QCoreApplication::instance());
        if (translator->load(locale, QStringLiteral("cinelle"), QStringLiteral("_"),
                             QStringLiteral(":/translations")) &&
            !translator->isEmpty()) {
            QCoreApplication::installTranslator(translator);
        } else {
            delete translator;
        }
    };
    install(QLocale(QLocale::English));
    const QLocale user;
    if (user.language() != QLocale::English && user.language() != QLocale::C) install(user);
}

}  // namespace platform
