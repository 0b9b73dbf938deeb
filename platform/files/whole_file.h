// Writing a file whole: into a temporary file beside it, then renamed over
// it, so that a failure or a crash never leaves it half-written.
#pragma once

#include <string>

namespace platform {

// Empty when written, else why not (the system's words).
std::string write_whole_file(const std::string& path, const std::string& bytes);

}  // namespace platform
