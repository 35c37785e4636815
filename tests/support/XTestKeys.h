#pragma once

#include <string>

// Presses and releases the keys of text, one after another, through the X server of DISPLAY
// (XTEST), as the keyboard does: an input method running there sees them before the program.
// Letters, digits and the names "Return", "space" and "BackSpace" between braces ("ka{Return}").
// False when the display or a key cannot be reached.
bool PressXKeys(const std::string& text);
