// The files the headless runner writes, made from the game's screen; each
// is written by the one writer of whole files (platform/files/whole_file.h).
#pragma once

#include <string>

#include "platform/frame/frame_buffer.h"

namespace platform {

// The screen as an 8-bit indexed PNG whose PLTE is the current palette, each
// 6-bit component v written as (v * 255 + 31) / 63.
std::string screen_png(const Screen& screen);

// 256 lines "index red green blue" with the 6-bit components.
std::string palette_text(const Palette& palette);

}  // namespace platform
