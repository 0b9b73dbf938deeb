// The machine's local date and time now, as a strftime format writes it:
// the recordings' heads and the window's file names both stamp it.
#pragma once

#include <string>

namespace platform {

// `format` is strftime's; empty when the text would pass 63 characters.
std::string local_time_text(const char* format);

}  // namespace platform
