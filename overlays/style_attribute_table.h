#pragma once
// Tables for the overlays that follow their style: a change of the style "S" is posted as
// "CNPreferencesChangedNotification" with object "S" and the changed attributes as the keys of
// its user info. Each row names an attribute and what a change of it does to the overlay, read
// from the style's stored record (null when the style has none). Main thread only.

#include "settings/overlay_style.h"

#include <QString>
#include <QVariantMap>

#include <algorithm>
#include <span>

template <typename Owner>
struct CNStyleAttribute {
    const QString* key;
    void (*apply)(Owner& owner, const CNOverlayStyleDefaults* style);
};

// Runs the row of every changed attribute that has one; true when each changed attribute had a
// row (so that nothing is left for the overlay's base class).
template <typename Owner>
bool CNApplyStyleAttributes(std::span<const CNStyleAttribute<Owner>> table, Owner& owner,
                            const CNOverlayStyleDefaults* style, const QVariantMap& changed) {
    bool all = true;
    for (auto it = changed.constBegin(); it != changed.constEnd(); ++it) {
        const auto row = std::find_if(table.begin(), table.end(),
                                      [&](const CNStyleAttribute<Owner>& r) { return *r.key == it.key(); });
        if (row == table.end()) {
            all = false;
        } else {
            row->apply(owner, style);
        }
    }
    return all;
}
