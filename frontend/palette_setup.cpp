#include "frontend/palette_setup.h"

#include <array>

#include "platform/services.h"

namespace {

struct PaletteEntry {
  int index;
  double packed;  // 65536 * blue + 256 * green + red
};

// In the order they are set.
constexpr std::array<PaletteEntry, 16> game_colours = {{
    {201, 5120},   // green 20 ... the ramp of the enlarged lettering
    {202, 6400},   // green 25
    {203, 7680},   // green 30
    {204, 8960},   // green 35, the menu's free space
    {205, 10240},  // green 40
    {206, 11520},  // green 45
    {207, 12800},  // green 50
    {208, 3840},   // green 15, dark ring
    {209, 2560},   // green 10, darkest ring
    {210, 11550},  // red 30, green 45: the menu's inner frame
    {101, 10280},  // olive 40: side 1's badge and banner
    {102, 5140},   // olive 20
    {103, 35},     // red 35: stud highlight
    {104, 25},     // red 25: stud body
    {105, 15},     // red 15: stud shadow
    {16, 0},       // black: printed in it, text is a stencil that stays invisible
}};

}  // namespace

void set_palette_colours() {
  for (const PaletteEntry& entry : game_colours) set_palette_entry(entry.index, entry.packed);
}
