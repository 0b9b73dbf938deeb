#pragma once

#include "platform/services.h"

// The game's name, lettered by the title screen and the menu.
inline const Text game_title = "KORVAL TURFWICK ZETA";

// The title lettering: the name printed as a black stencil at the top-left,
// read back and drawn in stepped green letters across the screen, one font
// row per tick. Enter after any character skips the rest; when the name is
// complete it waits for Enter.
void show_title();
