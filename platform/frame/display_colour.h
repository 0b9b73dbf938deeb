// How a 6-bit palette component (0..63) is shown: as the nearest of 0..255.
// The window and the runner's pictures use the same rule, so a screenshot of
// the window and a snapshot of the runner hold the same colours.
#pragma once

#include <cstdint>

namespace platform {

constexpr std::uint8_t displayed_component(std::uint8_t six_bit) {
  return static_cast<std::uint8_t>((six_bit * 255 + 31) / 63);
}

}  // namespace platform
