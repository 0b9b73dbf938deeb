/*
 * Lays out 64000 pixel bytes, then 256 * 3 palette bytes, 64768 in all, with no header.
 */
#include "platform/frame/screen_bytes.h"

namespace platform {

std::string screen_bytes(const Screen& screen) {
  std::string bytes(screen.pixels.begin(), screen.pixels.end());
  for (const Rgb6& colour : screen.palette)
    for (const std::uint8_t component : {colour.red, colour.green, colour.blue}) bytes += static_cast<char>(component);
  return bytes;
}

}  // namespace platform
