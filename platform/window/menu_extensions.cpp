#include "platform/window/menu_extensions.h"

#include <QAction>
#include <QMenu>

namespace platform {

namespace {

void removeItemAt(QMenu* menu, int index) {
    QAction* item = menu->actions().at(index);
    menu->removeAction(item);
    // Items the menu made (addAction, addSeparator) are its children; others belong elsewhere.
    if (item->parent() == menu) delete item;
}

}  // namespace

void removeAllItems(QMenu* menu) {
    if (!menu) return;
    const auto count = menu->actions().size();
    for (qsizetype i = 0; i < count; ++i) removeItemAt(menu, 0);
}

void removeAllItemsBut(QMenu* menu, int count) {
    if (!menu || count < 0) return;
    while (menu->actions().size() > count) removeItemAt(menu, count);
}

}  // namespace platform
