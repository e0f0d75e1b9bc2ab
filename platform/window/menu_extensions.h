#pragma once
// Helpers on Qt menus used where a menu is rebuilt from the program's state (the playlist and
// subtitles menus). Main thread only.

class QMenu;

namespace platform {

// Removes every item of `menu`, first to last (the menu deletes the items it owns).
void removeAllItems(QMenu* menu);
// Removes items from index `count` on until `count` items are left; a menu of `count` items or
// fewer is left alone.
void removeAllItemsBut(QMenu* menu, int count);

}  // namespace platform
