/*
 * Turns the game's screen and palette into the contents of output files, returned as strings for
 * the caller to write; a screen that cannot be encoded ends the program with status 1.
 */
#include "platform/headless/output_files.h"

#include "platform/files/indexed_png.h"
#include "platform/host.h"

namespace platform {

std::string screen_png(const Screen& screen) {
  auto png = indexed_png(screen.pixels, screen.palette);
  if (!png) throw ProgramEnd{1, "cannot encode the screen as PNG"};
  return std::move(*png);
}

std::string palette_text(const Palette& palette) {
  std::string out;
  for (int i = 0; i < 256; ++i) {
    out += std::to_string(i) + ' ' + std::to_string(palette[i].red) + ' ' + std::to_string(palette[i].green) +
           ' ' + std::to_string(palette[i].blue) + '\n';
  }
  return out;
}

}  // namespace platform
