// The screen as plain bytes, the same from every backend: its 320 x 200
// colour indices row by row, then the 256 palette entries' 6-bit red, green
// and blue. What --end-screen writes, for tests that compare two programs'
// screens.
#pragma once

#include <string>

#include "platform/frame/frame_buffer.h"

namespace platform {

std::string screen_bytes(const Screen& screen);

}  // namespace platform
