#pragma once
// The user's defaults: a per-user store of property-list values under string keys.
//
// Lookups see the user's values (the persistent domain, kept in one XML property-list file
// named after the bundle identifier under the XDG config folder) and then the registered
// defaults. Typed getters give nil, NO, 0 or 0.0 for absent keys and for values of another
// type. Changes are written to the file soon after they are made and by `synchronize`; every
// write replaces the file atomically; a write that fails (a full disk) leaves the old file as
// it was, is logged once and is tried again at the next change. A file that was read and cannot
// be parsed is moved aside, logged, and the store starts empty. A file that exists but cannot be
// opened (no permission) is left alone: the store runs on the defaults, says why once, and
// never writes over it. Main thread only.

#include <QDateTime>
#include <QObject>
#include <QString>
#include <QVariant>
#include <QVariantList>
#include <QVariantMap>

class QTimer;

namespace platform {

class UserDefaults {
  public:
    // The process's shared store on the default file (see `defaultFilePath`).
    static UserDefaults* sharedUserDefaults();
    // $XDG_CONFIG_HOME/cinelle/<bundle identifier>.plist, ~/.config when the variable is unset.
    static QString defaultFilePath();

    // A store on its own file (tests, tools). An empty path keeps everything in memory.
    explicit UserDefaults(const QString& filePath);
    virtual ~UserDefaults();
    UserDefaults(const UserDefaults&) = delete;
    UserDefaults& operator=(const UserDefaults&) = delete;

    QVariant objectForKey(const QString& key) const;
    bool boolForKey(const QString& key) const;
    long long integerForKey(const QString& key) const;
    float floatForKey(const QString& key) const;
    double doubleForKey(const QString& key) const;
    QString stringForKey(const QString& key) const;
    QVariantList arrayForKey(const QString& key) const;
    QVariantMap dictionaryForKey(const QString& key) const;
    QDateTime dateForKey(const QString& key) const;

    void setObject(const QVariant& value, const QString& key);
    void setBool(bool value, const QString& key);
    void setInteger(long long value, const QString& key);
    void setFloat(float value, const QString& key);
    void setDouble(double value, const QString& key);
    void removeObjectForKey(const QString& key);

    // Adds `defaults` to the registered layer (later registrations win per key).
    void registerDefaults(const QVariantMap& defaults);
    QVariantMap registeredDefaults() const { return _registered; }

    // The user's values of the domain `name` (the bundle identifier names this store's own).
    QVariantMap persistentDomainForName(const QString& name) const;

    // Writes pending changes now. Returns false (and logs) when the file cannot be written.
    bool synchronize();

    QString filePath() const { return _path; }
    // The path the unreadable file was moved to at load, if any.
    QString corruptFileMovedTo() const { return _movedAside; }
    // Whether the file exists but could not be opened at load: it is never written then.
    bool isFileUnreadable() const { return _unreadable; }

  private:
    void load();
    void changed();

    QString _path;
    QString _movedAside;
    QVariantMap _values;
    QVariantMap _registered;
    bool _dirty = false;
    bool _unreadable = false;
    bool _writeFailureLogged = false;
    QTimer* _saveTimer = nullptr;
};

}  // namespace platform
