#include "app/help_page.h"

#include "platform/core/defaults_store.h"
#include "platform/core/localization.h"
#include "platform/core/log.h"
#include "settings/user_defaults.h"

#include <QFile>

QString CNHelpPageHTML() {
    QString path = CNUserDefaults::standardUserDefaults()->filePath();
    // A store kept in memory has no file: the page names the one a player keeps.
    if (path.isEmpty()) path = platform::UserDefaults::defaultFilePath();
    return CNHelpPageHTML(path);
}

QString CNHelpPageHTML(const QString& settingsPath) {
    QFile file(platform::translatedResourcePath(QStringLiteral(":/help.html")));
    if (!file.open(QIODevice::ReadOnly)) {
        CN_ERROR(QStringLiteral("CNHelpPage: %1 cannot be read.").arg(file.fileName()));
        return QString();
    }
    QString page = QString::fromUtf8(file.readAll());
    return page.replace(QStringLiteral("@SETTINGS_FILE@"), settingsPath.toHtmlEscaped());
}
