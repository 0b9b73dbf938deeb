// The 8 x 8 character shapes of the IBM PC character set (code page 437):
// eight rows from the top, the most significant bit the leftmost pixel.
#pragma once

#include <array>
#include <cstdint>

using Glyph = std::array<std::uint8_t, 8>;

extern const std::array<Glyph, 256> font_cp437;
