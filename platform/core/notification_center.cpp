#include "platform/core/notification_center.h"

#include <algorithm>

namespace platform {

QString Notification::stringObject() const {
    if (auto s = std::any_cast<QString>(&object)) return *s;
    if (auto c = std::any_cast<const char*>(&object)) return QString::fromUtf8(*c);
    return {};
}

NotificationCenter& NotificationCenter::defaultCenter() {
    static NotificationCenter center;
    return center;
}

void NotificationCenter::addObserver(const void* observer, const QString& name, NotificationHandler handler) {
    _registrations.push_back({observer, name, std::move(handler), std::make_shared<bool>(true)});
}

void NotificationCenter::removeObserver(const void* observer) {
    auto it = std::remove_if(_registrations.begin(), _registrations.end(), [&](const Registration& r) {
        if (r.observer != observer) return false;
        *r.alive = false;
        return true;
    });
    _registrations.erase(it, _registrations.end());
}

void NotificationCenter::removeObserver(const void* observer, const QString& name) {
    auto it = std::remove_if(_registrations.begin(), _registrations.end(), [&](const Registration& r) {
        if (r.observer != observer || r.name != name) return false;
        *r.alive = false;
        return true;
    });
    _registrations.erase(it, _registrations.end());
}

void NotificationCenter::postNotification(const Notification& notification) {
    // Snapshot the handlers: observers may register or unregister (or be destroyed) while the
    // notification is being delivered.
    std::vector<std::pair<NotificationHandler, std::shared_ptr<bool>>> targets;
    for (const Registration& r : _registrations) {
        if (r.name == notification.name) targets.emplace_back(r.handler, r.alive);
    }
    for (auto& [handler, alive] : targets) {
        if (*alive) handler(notification);
    }
}

void NotificationCenter::postNotificationName(const QString& name, std::any object, QVariantMap userInfo) {
    postNotification(Notification{name, std::move(object), std::move(userInfo)});
}

int NotificationCenter::observerCount(const QString& name) const {
    return static_cast<int>(std::count_if(_registrations.begin(), _registrations.end(),
                                          [&](const Registration& r) { return r.name == name; }));
}

}  // namespace platform
