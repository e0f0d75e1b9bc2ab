#pragma once
// Keyboard modifier state and the pointer.

#include <cstdint>

namespace platform {

// Modifier masks, in the bit values the key maps use.
enum ModifierMask : uint32_t {
    kAlphaShiftKeyMask = 1u << 16,
    kShiftKeyMask = 1u << 17,
    kControlKeyMask = 1u << 18,
    kAlternateKeyMask = 1u << 19,  // Option: the Alt key
    kCommandKeyMask = 1u << 20,    // Command: the Ctrl key
    kNumericPadKeyMask = 1u << 21,
};

// The modifiers held at this moment, read from the window system: Alt is Option, Ctrl is
// Command and Meta (the logo key) is Control.
uint32_t currentModifierFlags();
// The same mapping for a Qt::KeyboardModifiers value.
uint32_t modifierFlagsFromQt(int qtModifiers);

// Hides the pointer until the mouse moves (true) or shows it again (false).
void setCursorHiddenUntilMouseMoves(bool hidden);
bool isCursorHidden();

}  // namespace platform

// Part of the program's vocabulary: the modifier flags at this moment.
inline uint32_t CNGetModifierFlags() {
    return platform::currentModifierFlags();
}
