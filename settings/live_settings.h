#pragma once
// Tables for the observers of "CNPreferencesChangedNotification": each row names a setting and
// what a change of it does to the object that follows it, so that the settings an object
// follows live are one list (its liveSettings()) that the tests walk. Main thread only.

#include "platform/core/notification_center.h"

#include <QString>
#include <QStringList>

#include <span>

template <typename Owner>
struct CNLiveSetting {
    const QString* key;
    void (*apply)(Owner& owner);
};

// Runs the row of the setting `notification` announces; false when the table has none.
template <typename Owner>
bool CNApplyLiveSetting(std::span<const CNLiveSetting<Owner>> table, Owner& owner,
                        const platform::Notification& notification) {
    for (const CNLiveSetting<Owner>& row : table) {
        if (notification.isObject(*row.key)) {
            row.apply(owner);
            return true;
        }
    }
    return false;
}

// The settings of a table, in its order.
template <typename Owner>
QStringList CNLiveSettingKeys(std::span<const CNLiveSetting<Owner>> table) {
    QStringList keys;
    for (const CNLiveSetting<Owner>& row : table) keys << *row.key;
    return keys;
}
