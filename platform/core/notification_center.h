#pragma once
// The program's one notification centre. Observers register by name for any sender; posting
// delivers synchronously on the posting (main) thread to every observer registered at the time
// of the post and still registered when its turn comes. Observers remove themselves when they
// are destroyed, most simply by holding an `Observers` member.

#include <QString>
#include <QVariantMap>

#include <any>
#include <functional>
#include <memory>
#include <vector>

namespace platform {

struct Notification {
    QString name;
    // The notification's object: a settings key (QString), or a pointer to the posting object
    // (stored as its own pointer type, e.g. CNMovie*). Empty for none.
    std::any object;
    QVariantMap userInfo;

    // The object as a string (settings keys, version-check markers); empty when it is not one.
    QString stringObject() const;
    // True when the object is the string `key`.
    bool isObject(const QString& key) const { return stringObject() == key && !key.isEmpty(); }
    // The object as a pointer of type T*, or nullptr when it holds something else.
    template <class T>
    T* objectAs() const {
        if (auto p = std::any_cast<T*>(&object)) return *p;
        return nullptr;
    }
};

using NotificationHandler = std::function<void(const Notification&)>;

class NotificationCenter {
  public:
    static NotificationCenter& defaultCenter();

    // Registers `handler` for `name` on behalf of `observer` (an identity only, never
    // dereferenced). The same observer may register several handlers.
    void addObserver(const void* observer, const QString& name, NotificationHandler handler);
    // Removes every registration of `observer`, or those for `name` only.
    void removeObserver(const void* observer);
    void removeObserver(const void* observer, const QString& name);

    void postNotification(const Notification& notification);
    void postNotificationName(const QString& name, std::any object = {}, QVariantMap userInfo = {});

    // Number of registrations for `name` (for tests and diagnostics).
    int observerCount(const QString& name) const;

  private:
    struct Registration {
        const void* observer;
        QString name;
        NotificationHandler handler;
        std::shared_ptr<bool> alive;
    };
    std::vector<Registration> _registrations;
};

// A member that holds an object's registrations and removes them when destroyed.
class Observers {
  public:
    Observers() = default;
    ~Observers() { removeAll(); }
    Observers(const Observers&) = delete;
    Observers& operator=(const Observers&) = delete;

    void add(const QString& name, NotificationHandler handler) {
        NotificationCenter::defaultCenter().addObserver(this, name, std::move(handler));
    }
    void remove(const QString& name) { NotificationCenter::defaultCenter().removeObserver(this, name); }
    void removeAll() { NotificationCenter::defaultCenter().removeObserver(this); }
};

}  // namespace platform
