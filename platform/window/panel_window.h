#pragma once
// Panels of the player (preferences, style editors, the colour panel): ordinary top-level
// windows that must come up above the full-screen main window and take the keys while they are
// up. Main thread only.

class QWidget;

namespace platform {

// Shows `panel` (a top-level widget) in front of `owner`'s window, as that window's transient
// (window managers keep it above its owner, a window that stays on top included), raised and
// active so that it takes the keys. `owner` may be null: the panel is simply brought to front.
// With `centre`, the panel is first centred on the owner's screen.
void orderPanelFront(QWidget* panel, QWidget* owner, bool centre = false);

}  // namespace platform
