// The menu's variables (one_player is the match's, in match/state.h).
#pragma once

#include <array>
#include <cstdint>

#include "platform/services.h"

// Each name is written once here: one expansion declares it extern, another defines it as zero, so
// a name added to the list gets both.
#define MENU_NUMBERS(X) \
  X(menu_item)          \
  X(menu_ball_dx)       \
  X(menu_ball_dy)       \
  X(menu_ball_x_dir)    \
  X(menu_ball_y_dir)

#define DECLARE_MENU_NUMBER(name) extern float name;
MENU_NUMBERS(DECLARE_MENU_NUMBER)
#undef DECLARE_MENU_NUMBER

extern std::array<float, 8> menu_probes;  // probes 1..8 at [0..7]
extern KeyText menu_key;

// Array lengths are part of the type, so these must equal the definitions' lengths.
extern std::array<std::int32_t, 101> ball_image;
extern std::array<std::int32_t, 402> menu_top_strip;
extern std::array<std::int32_t, 403> menu_bottom_strip;
