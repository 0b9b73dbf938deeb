// The files the headless runner writes. Each is written whole to a temporary
// file beside the target and then renamed, so a failure leaves nothing
// half-written; it ends the run with status 1 and a message naming the path.
#pragma once

#include <string>

#include "platform/frame_buffer.h"

namespace platform {

void write_file(const std::string& path, const std::string& bytes);

// The screen as an 8-bit indexed PNG whose PLTE is the current palette, each
// 6-bit component v written as (v * 255 + 31) / 63.
std::string screen_png(const Screen& screen);

// 256 lines "index red green blue" with the 6-bit components.
std::string palette_text(const Palette& palette);

}  // namespace platform
