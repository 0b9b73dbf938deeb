/*
 * Reads a whole script into memory, from standard input when the path is "-", and reports failures
 * as ScriptFileError.
 */
#include "platform/script/script_file.h"

#include <cerrno>
#include <cstdio>
#include <cstring>

#include "platform/shown_text.h"

namespace platform {

std::string read_script_file(const std::string& path) {
  std::FILE* file = path == "-" ? stdin : std::fopen(path.c_str(), "rb");
  if (!file) throw ScriptFileError{"cannot read " + shown_path(path) + ": " + std::strerror(errno)};
  std::string text;
  char buffer[1 << 16];
  std::size_t got = 0;
  while ((got = std::fread(buffer, 1, sizeof buffer, file)) > 0) {
    text.append(buffer, got);
    // Checked after each block, so an endless input stops at most one buffer past the limit.
    if (text.size() > largest_script) {
      if (file != stdin) std::fclose(file);
      throw ScriptFileError{shown_path(path) + ": the script is larger than " + std::to_string(largest_script >> 20) + " MiB"};
    }
  }
  const bool failed = std::ferror(file);
  // Kept before fclose, which may change errno. Standard input is left open.
  const int error = errno;
  if (file != stdin) std::fclose(file);
  if (failed) throw ScriptFileError{"cannot read " + shown_path(path) + ": " + std::strerror(error)};
  return text;
}

}  // namespace platform
