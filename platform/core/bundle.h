#pragma once
// The application bundle: the information list (version strings, bundle identifier, document
// types) and the resources compiled into the program.

#include <QByteArray>
#include <QString>
#include <QVariant>
#include <QVariantMap>

namespace platform {

class Bundle {
  public:
    // The information list ("CFBundleIdentifier", "CFBundleVersion" (the integer build number
    // as a string), "CFBundleShortVersionString", "CFBundleDocumentTypes", ...). Read once.
    static const QVariantMap& infoDictionary();
    static QVariant objectForInfoDictionaryKey(const QString& key);
    static QString bundleIdentifier();

    // A resource compiled into the program, by name and type ("UserDefaults", "plist").
    static QString pathForResource(const QString& name, const QString& type);
    static QByteArray resourceData(const QString& name, const QString& type);
    // A property-list resource; an invalid QVariant when missing or unreadable.
    static QVariant propertyListResource(const QString& name, const QString& type);

    // Lower-case extensions and MIME types of every document type, in declaration order.
    static QStringList documentExtensions();
    static QStringList documentMimeTypes();
};

}  // namespace platform
