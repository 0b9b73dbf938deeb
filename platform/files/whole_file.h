// The one way every program writes a whole file (a screenshot, the settings,
// the runner's outputs, the end files): into a temporary file beside it
// (temporary_file.h), synced, then renamed over it, so that a failure or a
// crash never leaves it half-written and a link planted anywhere is never
// followed. A target that is there and is not a regular file the program
// may write (a folder, a device, a FIFO, a link, a read-only file), an empty
// name and a name with a control byte are refused before anything is written.
#pragma once

#include <optional>
#include <string>

namespace platform {

// Why this path may not be written, or nothing.
std::optional<std::string> unwritable_reason(const std::string& path);

// Empty when written, else one line: "cannot write PATH: why".
std::string write_whole_file(const std::string& path, const std::string& bytes);

// The same, ending the program with status 1 and that line on a failure.
void write_whole_file_or_end(const std::string& path, const std::string& bytes);

// The same for a file that must be new: whatever already has the name (a
// file, a link, anything) is left as it is, `taken` is set and the line
// says so. (On a file system with no links, as FAT, a file given the name
// at the same moment by another program may be replaced.)
std::string write_new_whole_file(const std::string& path, const std::string& bytes, bool& taken);

// "a folder", "a FIFO", ... for a file's mode, as messages name it.
const char* kind_of_file(unsigned mode);

}  // namespace platform
