// Reading a file a person names (a script, the settings): only a regular
// file, so that a FIFO never keeps the program waiting and a device never
// feeds it without end, and only up to a limit. A link to a regular file is
// read as that file.
#pragma once

#include <cstddef>
#include <string>

namespace platform {

struct FileRead {
  std::string text;
  std::string problem;  // empty when read, else why not: "a FIFO, not a regular file", ...
  bool missing = false;  // nothing has the name
};

FileRead read_regular_file(const std::string& path, std::size_t largest);

// What an open descriptor (standard input) gives until its end, up to the limit.
FileRead read_descriptor(int descriptor, std::size_t largest);

// "64 KiB", "64 MiB", for messages.
std::string size_text(std::size_t bytes);

}  // namespace platform
