// The files the headless runner writes, in the safe form for shared folders:
// each is written whole to a temporary file created exclusively (never
// through a link, under a name nobody can guess) in the target's folder, and
// then renamed over the target. A failure leaves nothing half-written; it
// ends the run with status 1 and a message naming the path.
#pragma once

#include <optional>
#include <string>

#include "platform/frame/frame_buffer.h"

namespace platform {

// Why the runner refuses to write this path, or nothing: a name holding a
// control byte (NUL, CR, ...), or a target that exists and is not a regular
// file (a folder, a device, a FIFO, a symbolic link).
std::optional<std::string> unwritable_reason(const std::string& path);

void write_file(const std::string& path, const std::string& bytes);

// From here on SIGINT, SIGTERM and SIGHUP remove the temporary file being
// written before they end the program.
void remove_partial_files_on_signals();

// The screen as an 8-bit indexed PNG whose PLTE is the current palette, each
// 6-bit component v written as (v * 255 + 31) / 63.
std::string screen_png(const Screen& screen);

// 256 lines "index red green blue" with the 6-bit components.
std::string palette_text(const Palette& palette);

}  // namespace platform
