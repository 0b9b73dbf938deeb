// Reading a script file (or standard input for "-"), for the runner and the
// window's replay; 64 MiB at most, and by name only a regular file.
#pragma once

#include <cstddef>
#include <string>

namespace platform {

constexpr std::size_t largest_script = 64u << 20;

// Why a script could not be read, naming the file.
struct ScriptFileError {
  std::string message;
};

std::string read_script_file(const std::string& path);  // throws ScriptFileError

}  // namespace platform
