#include "platform/core/defaults_store.h"

#include "platform/core/bundle.h"
#include "platform/core/log.h"
#include "platform/core/property_list.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QStandardPaths>
#include <QTimer>

#include <cmath>
#include <limits>

namespace platform {
namespace {

// Seconds after the last change before the file is written by itself.
constexpr int kAutosaveDelayMs = 500;

bool isNumber(const QVariant& v) {
    switch (v.typeId()) {
        case QMetaType::Int:
        case QMetaType::UInt:
        case QMetaType::LongLong:
        case QMetaType::ULongLong:
        case QMetaType::Long:
        case QMetaType::ULong:
        case QMetaType::Double:
        case QMetaType::Float:
        case QMetaType::Bool:
            return true;
        default:
            return false;
    }
}

// The leading number of a string, like the platform's string integerValue/floatValue: leading
// blanks skipped, digits read as far as they go, 0 when there are none.
double leadingNumber(const QString& s) {
    const QByteArray bytes = s.trimmed().toLatin1();
    char* end = nullptr;
    const double v = std::strtod(bytes.constData(), &end);
    return end == bytes.constData() ? 0.0 : v;
}

long long clampToInteger(double v) {
    if (std::isnan(v)) return 0;
    if (v >= 9.2e18) return std::numeric_limits<long long>::max();
    if (v <= -9.2e18) return std::numeric_limits<long long>::min();
    return static_cast<long long>(v);
}

}  // namespace

UserDefaults* UserDefaults::sharedUserDefaults() {
    static UserDefaults* shared = new UserDefaults(defaultFilePath());
    return shared;
}

QString UserDefaults::defaultFilePath() {
    QString config = qEnvironmentVariable("XDG_CONFIG_HOME");
    if (config.isEmpty() || !QDir::isAbsolutePath(config))
        config = QDir::homePath() + QStringLiteral("/.config");
    return config + QStringLiteral("/cinelle/") + Bundle::bundleIdentifier() + QStringLiteral(".plist");
}

UserDefaults::UserDefaults(const QString& filePath) : _path(filePath) {
    load();
}

UserDefaults::~UserDefaults() {
    if (_dirty) synchronize();
    delete _saveTimer;
}

void UserDefaults::load() {
    if (_path.isEmpty()) return;
    bool exists = false;
    bool opened = false;
    QString error;
    const QVariant root = readPropertyListFile(_path, &error, &exists, &opened);
    if (!exists) return;
    if (!opened) {
        // Not ours to replace (another user's file after running as root, mode 000): it stays.
        _unreadable = true;
        log(QStringLiteral("ERROR: UserDefaults: cannot open settings file \"%1\" (%2); the default "
                           "settings are used and the file is left as it is.")
                .arg(_path, error));
        return;
    }
    if (root.typeId() == QMetaType::QVariantMap) {
        _values = root.toMap();
        return;
    }
    if (!root.isValid() && error.isEmpty()) error = QStringLiteral("unreadable");
    if (root.isValid()) error = QStringLiteral("the top-level value is not a dictionary");
    // Keep the broken file for the user to look at; start from the registered defaults.
    const QString aside = _path + QStringLiteral(".broken-") +
                          QDateTime::currentDateTimeUtc().toString(QStringLiteral("yyyyMMdd-hhmmss"));
    if (QFile::rename(_path, aside)) _movedAside = aside;
    log(QStringLiteral(
            "ERROR: UserDefaults: cannot read settings file \"%1\" (%2); it was moved to \"%3\" and the "
            "default settings are used.")
            .arg(_path, error, _movedAside.isEmpty() ? QStringLiteral("(could not move)") : _movedAside));
}

QVariant UserDefaults::objectForKey(const QString& key) const {
    auto it = _values.constFind(key);
    if (it != _values.constEnd()) return *it;
    return _registered.value(key);
}

bool UserDefaults::boolForKey(const QString& key) const {
    const QVariant v = objectForKey(key);
    if (v.typeId() == QMetaType::QString) {
        const QString s = v.toString().trimmed();
        if (s.isEmpty()) return false;
        const QChar c = s.at(0);
        if (c == u'Y' || c == u'y' || c == u'T' || c == u't') return true;
        return leadingNumber(s) != 0.0;
    }
    if (isNumber(v)) return v.toDouble() != 0.0;
    return false;
}

long long UserDefaults::integerForKey(const QString& key) const {
    const QVariant v = objectForKey(key);
    if (v.typeId() == QMetaType::QString) return clampToInteger(leadingNumber(v.toString()));
    if (v.typeId() == QMetaType::Double || v.typeId() == QMetaType::Float)
        return clampToInteger(v.toDouble());
    if (isNumber(v)) return v.toLongLong();
    return 0;
}

double UserDefaults::doubleForKey(const QString& key) const {
    const QVariant v = objectForKey(key);
    if (v.typeId() == QMetaType::QString) return leadingNumber(v.toString());
    if (isNumber(v)) return v.toDouble();
    return 0.0;
}

float UserDefaults::floatForKey(const QString& key) const {
    return static_cast<float>(doubleForKey(key));
}

QString UserDefaults::stringForKey(const QString& key) const {
    const QVariant v = objectForKey(key);
    if (v.typeId() == QMetaType::QString) return v.toString();
    if (isNumber(v) && v.typeId() != QMetaType::Bool) return v.toString();
    return {};
}

QVariantList UserDefaults::arrayForKey(const QString& key) const {
    const QVariant v = objectForKey(key);
    return v.typeId() == QMetaType::QVariantList ? v.toList() : QVariantList();
}

QVariantMap UserDefaults::dictionaryForKey(const QString& key) const {
    const QVariant v = objectForKey(key);
    return v.typeId() == QMetaType::QVariantMap ? v.toMap() : QVariantMap();
}

QDateTime UserDefaults::dateForKey(const QString& key) const {
    const QVariant v = objectForKey(key);
    return v.typeId() == QMetaType::QDateTime ? v.toDateTime() : QDateTime();
}

void UserDefaults::setObject(const QVariant& value, const QString& key) {
    if (!value.isValid() || value.isNull()) {
        removeObjectForKey(key);
        return;
    }
    const QVariant normalized = normalizedPropertyListValue(value);
    if (!normalized.isValid()) {
        log(QStringLiteral(
                "ERROR: UserDefaults: value of type %1 for key \"%2\" is not a property list; not stored.")
                .arg(QString::fromLatin1(value.typeName()), key));
        return;
    }
    _values.insert(key, normalized);
    changed();
}

void UserDefaults::setBool(bool value, const QString& key) {
    setObject(value, key);
}
void UserDefaults::setInteger(long long value, const QString& key) {
    setObject(QVariant::fromValue<qint64>(value), key);
}
void UserDefaults::setFloat(float value, const QString& key) {
    // Kept as the shortest decimal of the float: 0.9f is stored and written as 0.9.
    setObject(QVariant(value), key);
}
void UserDefaults::setDouble(double value, const QString& key) {
    setObject(value, key);
}

void UserDefaults::removeObjectForKey(const QString& key) {
    if (_values.remove(key) > 0) changed();
}

void UserDefaults::registerDefaults(const QVariantMap& defaults) {
    for (auto it = defaults.constBegin(); it != defaults.constEnd(); ++it)
        _registered.insert(it.key(), it.value());
}

QVariantMap UserDefaults::persistentDomainForName(const QString& name) const {
    if (name == Bundle::bundleIdentifier() || name.isEmpty()) return _values;
    return {};
}

void UserDefaults::changed() {
    _dirty = true;
    if (_path.isEmpty() || !QCoreApplication::instance()) return;
    if (!_saveTimer) {
        _saveTimer = new QTimer;
        _saveTimer->setSingleShot(true);
        QObject::connect(_saveTimer, &QTimer::timeout, [this] { synchronize(); });
    }
    _saveTimer->start(kAutosaveDelayMs);
}

bool UserDefaults::synchronize() {
    if (_saveTimer) _saveTimer->stop();
    if (!_dirty || _path.isEmpty()) {
        _dirty = false;
        return true;
    }
    if (_unreadable) return false;
    QString error;
    if (!writePropertyListFile(_path, _values, &error)) {
        // Logged once until a write succeeds; the next change tries again.
        if (!_writeFailureLogged)
            log(QStringLiteral("ERROR: UserDefaults: cannot write settings file \"%1\" (%2)")
                    .arg(_path, error));
        _writeFailureLogged = true;
        return false;
    }
    _dirty = false;
    _writeFailureLogged = false;
    return true;
}

}  // namespace platform
