/*
 * Runs the platform on a virtual clock inside the test process, or the headless runner as a child
 * process in a temporary folder. For the child, the script is written to a file, the shell's
 * output is caught in files beside it, and both are read back with the exit status.
 */
#include "tests/support.h"

#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <fstream>
#include <random>
#include <sstream>

#include "platform/pacing.h"
#include "platform/run.h"
#include "platform/screen.h"
#include "platform/script/script.h"
#include "platform/sound/sound_queue.h"

namespace testing_support {

VirtualRun::VirtualRun(const std::string& start) : host(*platform::parse_time_of_day(start)) {
  platform::install_host(&host);
  platform::reset_sound();
  set_screen_mode();
}

// The host is a member, destroyed after this body, so it is uninstalled while it still exists.
VirtualRun::~VirtualRun() { platform::install_host(nullptr); }

TempDir::TempDir() {
  std::random_device entropy;
  path_ = std::filesystem::temp_directory_path() / ("turfwick-test-" + std::to_string(entropy()));
  std::filesystem::create_directories(path_);
}

TempDir::~TempDir() {
  std::error_code ignored;
  // The error code overload reports a failed removal without throwing from a destructor.
  std::filesystem::remove_all(path_, ignored);
}

std::string read_file(const std::filesystem::path& path) {
  // A file that cannot be opened reads as empty text.
  std::ifstream in(path, std::ios::binary);
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

RunResult run_shell(const TempDir& dir, const std::string& command) {
  const std::string full = "cd '" + dir.path().string() + "' && " + command + " >stdout.txt 2>stderr.txt";
  RunResult result;
  const int raw = std::system(full.c_str());
  // A shell that did not exit normally gives -1.
  result.status = WIFEXITED(raw) ? WEXITSTATUS(raw) : -1;
  result.out = read_file(dir / "stdout.txt");
  result.err = read_file(dir / "stderr.txt");
  return result;
}

RunResult run_headless(const TempDir& dir, const std::string& script, const std::vector<std::string>& arguments) {
  const auto script_path = dir / "script.txt";
  // The temporary stream closes at the end of this statement, so the script is complete before the
  // runner opens it.
  std::ofstream(script_path, std::ios::binary) << script;
  std::string command = headless_command;
  for (const auto& argument : arguments) command += " '" + argument + "'";
  return run_shell(dir, command + " '" + script_path.string() + "'");
}

}  // namespace testing_support
