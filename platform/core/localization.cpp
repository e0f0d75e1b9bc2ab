#include "platform/core/localization.h"

#include <QCoreApplication>
#include <QFile>
#include <QLibraryInfo>
#include <QLocale>
#include <QTranslator>

#include <memory>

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

namespace {

const QString kTables = QStringLiteral(":/translations/");

bool hasTable(const QString& name) {
    return !name.isEmpty() && QFile::exists(kTables + QStringLiteral("cinelle_%1.qm").arg(name));
}

// Installs the translator of `file` in `folder`; false when there is no such table.
bool install(const QString& file, const QString& folder) {
    auto translator = std::make_unique<QTranslator>(QCoreApplication::instance());
    if (!translator->load(file, folder) || translator->isEmpty()) return false;
    QCoreApplication::installTranslator(translator.release());
    return true;
}

}  // namespace

QString translationLanguage(const QStringList& uiLanguages) {
    const QString english = QStringLiteral("en");
    for (const QString& entry : uiLanguages) {
        const QLocale locale(entry);
        // "C" and "POSIX" say nothing about a language; names Qt does not know neither.
        if (locale.language() == QLocale::C || locale.language() == QLocale::AnyLanguage) continue;
        if (locale.language() == QLocale::English) return english;
        // A table of the language and territory ("pt_BR") before one of the language.
        if (hasTable(locale.name())) return locale.name();
        const QString language = QLocale::languageToCode(locale.language());
        if (hasTable(language)) return language;
    }
    return english;
}

QString translatedResourcePath(const QString& path) {
    const QString language = translationLanguage(QLocale::system().uiLanguages());
    const qsizetype dot = path.lastIndexOf(u'.');
    const qsizetype slash = path.lastIndexOf(u'/');
    if (language == QLatin1String("en") || dot <= slash) return path;
    const QString translated = path.left(dot) + u'_' + language + path.mid(dot);
    return QFile::exists(translated) ? translated : path;
}

void installTranslations() {
    // Translators installed later are asked first: the English table goes in first, the
    // user's language on top of it falls back to English for what it lacks.
    install(QStringLiteral("cinelle_en"), kTables);
    const QString language = translationLanguage(QLocale::system().uiLanguages());
    if (language == QLatin1String("en")) return;
    install(QStringLiteral("cinelle_") + language, kTables);
    // The file, colour and message dialogs' own buttons and labels.
    install(QStringLiteral("qtbase_") + language, QLibraryInfo::path(QLibraryInfo::TranslationsPath));
}

}  // namespace platform
