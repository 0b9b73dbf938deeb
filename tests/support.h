// Helpers shared by the tests: a headless run inside the test process, and
// the headless runner as a subprocess.
#pragma once

#include <filesystem>
#include <string>
#include <vector>

#include "platform/headless/headless_host.h"

namespace testing_support {

// A sanitizer's runtime needs more address space than a limit would leave.
#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
constexpr bool sanitized = true;
#elif defined(__has_feature)
#if __has_feature(address_sanitizer) || __has_feature(thread_sanitizer)
constexpr bool sanitized = true;
#else
constexpr bool sanitized = false;
#endif
#else
constexpr bool sanitized = false;
#endif

// Installs a virtual clock starting at the given time of day (HH:MM:SS.CC),
// resets the idle detection, empties the sound queue and its recording, resets
// the music settings and enters the screen mode. Game variables are
// left as they are: a test sets what it relies on.
class VirtualRun {
 public:
  explicit VirtualRun(const std::string& start = "12:00:00.00");
  ~VirtualRun();
  VirtualRun(const VirtualRun&) = delete;
  VirtualRun& operator=(const VirtualRun&) = delete;

  platform::HeadlessHost host;
};

// A fresh empty folder for one test's files, removed with the object.
class TempDir {
 public:
  TempDir();
  ~TempDir();
  const std::filesystem::path& path() const { return path_; }
  std::filesystem::path operator/(const std::string& name) const { return path_ / name; }

 private:
  std::filesystem::path path_;
};

struct RunResult {
  int status = -1;
  std::string out, err;
};

// Runs turfwick-headless with the given arguments and the script text
// (written to DIR/script.txt and passed last).
RunResult run_headless(const TempDir& dir, const std::string& script, const std::vector<std::string>& arguments = {});

// Runs a shell command in DIR, with its output and errors caught.
RunResult run_shell(const TempDir& dir, const std::string& command);

// The runner's path, quoted for a shell command.
inline const std::string headless_command = "'" TURFWICK_HEADLESS "'";

std::string read_file(const std::filesystem::path& path);

// Nothing a terminal would act on: no control byte but the line feed.
inline bool printable(const std::string& text) {
  for (const char c : text)
    if ((c < 0x20 && c != '\n') || c == 0x7f) return false;
  return true;
}

}  // namespace testing_support
