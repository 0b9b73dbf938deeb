#pragma once

#include "platform/services.h"

// The game's name, lettered by the title screen and the menu.
inline constexpr char game_name[] = "KORVAL TURFWICK ZETA";
inline const Text game_title = game_name;

// The title lettering: the name printed as a black stencil at the top-left,
// read back and drawn in stepped green letters across the screen, one font
// row per tick. Enter after any character skips the rest; when the name is
// complete it waits for Enter.
void show_title();
