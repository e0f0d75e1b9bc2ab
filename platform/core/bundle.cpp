#include "platform/core/bundle.h"

#include "platform/core/property_list.h"

#include <QFile>
#include <QStringList>

namespace platform {

const QVariantMap& Bundle::infoDictionary() {
    static const QVariantMap info =
        propertyListResource(QStringLiteral("Info"), QStringLiteral("plist")).toMap();
    return info;
}

QVariant Bundle::objectForInfoDictionaryKey(const QString& key) {
    return infoDictionary().value(key);
}

QString Bundle::bundleIdentifier() {
    const QString id = infoDictionary().value(QStringLiteral("CFBundleIdentifier")).toString();
    return id.isEmpty() ? QStringLiteral("org.cinelle.player") : id;
}

QString Bundle::pathForResource(const QString& name, const QString& type) {
    const QString path =
        QStringLiteral(":/") + name + (type.isEmpty() ? QString() : QStringLiteral(".") + type);
    return QFile::exists(path) ? path : QString();
}

QByteArray Bundle::resourceData(const QString& name, const QString& type) {
    const QString path = pathForResource(name, type);
    if (path.isEmpty()) return {};
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) return {};
    return file.readAll();
}

QVariant Bundle::propertyListResource(const QString& name, const QString& type) {
    const QByteArray data = resourceData(name, type);
    if (data.isEmpty()) return {};
    return parsePropertyList(data);
}

namespace {
QStringList collect(const char* key) {
    QStringList out;
    const QVariantList types =
        Bundle::infoDictionary().value(QStringLiteral("CFBundleDocumentTypes")).toList();
    for (const QVariant& type : types) {
        for (const QVariant& item : type.toMap().value(QLatin1String(key)).toList()) {
            const QString s = item.toString();
            if (!s.isEmpty() && !out.contains(s)) out.append(s);
        }
    }
    return out;
}
}  // namespace

QStringList Bundle::documentExtensions() {
    return collect("CFBundleTypeExtensions");
}
QStringList Bundle::documentMimeTypes() {
    return collect("CFBundleTypeMIMETypes");
}

}  // namespace platform
