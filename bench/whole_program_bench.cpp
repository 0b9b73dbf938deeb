// The headless runner playing a whole program as a person would: the intro,
// the title, the menu, a two-player match left idle until full time, Enter
// after the jingle, the menu and QUIT. The runner is run as it is used, as a
// program of its own; its speed is game time per real second.
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>

#include "platform/host.h"

namespace {

// Full time comes at about tick 13,355 and the jingle lasts 31 ticks.
constexpr int quit_tick = 13'400;
constexpr const char* whole_program =
    "at 100 key enter\n"
    "at 260 key enter\n"
    "at 262 key down enter\n"
    "at 13390 key enter\n"
    "at 13400 key down down enter\n";

// The menu takes one key a frame: QUIT's Enter is read two ticks after the
// last key is pressed.
constexpr double game_seconds =
    (quit_tick + 2) * static_cast<double>(platform::counts_per_tick) / platform::timer_hz;

int run_runner(const std::string& script) {
  posix_spawn_file_actions_t quiet;
  posix_spawn_file_actions_init(&quiet);
  posix_spawn_file_actions_addopen(&quiet, STDOUT_FILENO, "/dev/null", O_WRONLY, 0);
  posix_spawn_file_actions_addopen(&quiet, STDERR_FILENO, "/dev/null", O_WRONLY, 0);
  char* const arguments[] = {const_cast<char*>(TURFWICK_HEADLESS), const_cast<char*>(script.c_str()), nullptr};
  pid_t child = 0;
  const int failed = posix_spawn(&child, TURFWICK_HEADLESS, &quiet, nullptr, arguments, environ);
  posix_spawn_file_actions_destroy(&quiet);
  if (failed) return -1;
  int status = 0;
  if (waitpid(child, &status, 0) != child) return -1;
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

void BM_HeadlessWholeProgram(benchmark::State& state) {
  const auto script = std::filesystem::temp_directory_path() / ("turfwick-bench-" + std::to_string(getpid()));
  std::ofstream(script) << whole_program;
  for (auto _ : state) {
    if (const int status = run_runner(script.string()); status != 0) {
      state.SkipWithError(("the runner ended with status " + std::to_string(status)).c_str());
      break;
    }
  }
  std::filesystem::remove(script);
  state.counters["game_seconds"] = game_seconds;
  state.counters["times_real_time"] = benchmark::Counter(game_seconds, benchmark::Counter::kIsIterationInvariantRate);
}
BENCHMARK(BM_HeadlessWholeProgram)->UseRealTime()->Unit(benchmark::kMillisecond);

}  // namespace
