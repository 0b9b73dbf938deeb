/*
 * Picks the reader by name and turns its `problem` into an exception, so a caller gets either the
 * whole script or a ScriptFileError.
 */
#include "platform/files/script_file.h"

#include <unistd.h>

#include "platform/files/file_reading.h"
#include "platform/shown_text.h"

namespace platform {

std::string read_script_file(const std::string& path) {
  FileRead read = path == "-" ? read_descriptor(STDIN_FILENO, largest_script) : read_regular_file(path, largest_script);
  if (!read.problem.empty()) throw ScriptFileError{"cannot read " + shown_path(path) + ": " + read.problem};
  // A plain return would copy the member, up to 64 MiB of it.
  return std::move(read.text);
}

}  // namespace platform
