/*
 * Defines the menu's shared state, expanding the header's name list so every number starts at
 * zero.
 */
#include "frontend/menu_state.h"

#define DEFINE_MENU_NUMBER(name) float name = 0;
MENU_NUMBERS(DEFINE_MENU_NUMBER)
#undef DEFINE_MENU_NUMBER

std::array<float, 8> menu_probes{};
KeyText menu_key;
std::array<std::int32_t, 101> ball_image{};
std::array<std::int32_t, 402> menu_top_strip{};
std::array<std::int32_t, 403> menu_bottom_strip{};
