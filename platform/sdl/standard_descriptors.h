// Standard input, output and error closed at start are opened on /dev/null:
// otherwise the X connection would take their numbers, and any library's
// message to standard error would be written into the X socket.
#pragma once

namespace platform::sdl {

// Call first, before anything opens a file.
void open_closed_standard_descriptors();

}  // namespace platform::sdl
