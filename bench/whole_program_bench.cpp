// The headless runner playing whole programs as a person would: the intro,
// the title, the menu, two-player matches left idle until full time, Enter
// after each jingle, the menu and QUIT. The runner is run as it is used, as a
// program of its own; its speed is game time per second of the processor time
// it took (user and system, so that other work on the machine does not count),
// and its peak resident memory is kept beside it.
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "platform/timer.h"

namespace {

// The first match starts at tick 262. Full time comes 719 to 722 seconds
// after a kick-off (about 13,140 ticks) and its jingle lasts 31 ticks: Enter
// after that, the next match a little later. The menu takes one key a frame,
// so QUIT's Enter is read two ticks after its last key.
constexpr int first_match = 262, match_ticks = 13'300, menu_ticks = 20;

int quit_tick(int matches) { return first_match + matches * (match_ticks + menu_ticks); }

std::string whole_program(int matches) {
  std::string script = "at 100 key enter\nat 260 key enter\n";
  for (int match = 0; match < matches; ++match) {
    const int start = first_match + match * (match_ticks + menu_ticks);
    script += "at " + std::to_string(start) + " key down enter\n";
    script += "at " + std::to_string(start + match_ticks) + " key enter\n";
  }
  return script + "at " + std::to_string(quit_tick(matches)) + " key down down enter\n";
}

double game_seconds(int matches) {
  return (quit_tick(matches) + 2) * static_cast<double>(platform::counts_per_tick) / platform::timer_hz;
}

struct ChildRun {
  int status = -1;
  double processor_seconds = 0;
  long peak_kib = 0;
};

ChildRun run_runner(const std::string& script) {
  posix_spawn_file_actions_t quiet;
  posix_spawn_file_actions_init(&quiet);
  posix_spawn_file_actions_addopen(&quiet, STDOUT_FILENO, "/dev/null", O_WRONLY, 0);
  posix_spawn_file_actions_addopen(&quiet, STDERR_FILENO, "/dev/null", O_WRONLY, 0);
  char* const arguments[] = {const_cast<char*>(TURFWICK_HEADLESS), const_cast<char*>(script.c_str()), nullptr};
  pid_t child = 0;
  const int failed = posix_spawn(&child, TURFWICK_HEADLESS, &quiet, nullptr, arguments, environ);
  posix_spawn_file_actions_destroy(&quiet);
  ChildRun run;
  if (failed) return run;
  int status = 0;
  rusage usage{};
  if (wait4(child, &status, 0, &usage) != child) return run;
  run.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  auto seconds = [](const timeval& time) { return static_cast<double>(time.tv_sec) + time.tv_usec / 1e6; };
  run.processor_seconds = seconds(usage.ru_utime) + seconds(usage.ru_stime);
  run.peak_kib = usage.ru_maxrss;
  return run;
}

// Arg: the number of matches. The figures are of the median run.
void BM_HeadlessWholeProgram(benchmark::State& state) {
  const int matches = static_cast<int>(state.range(0));
  const auto script = std::filesystem::temp_directory_path() /
                      ("turfwick-bench-" + std::to_string(getpid()) + "-" + std::to_string(matches));
  std::ofstream(script) << whole_program(matches);
  std::vector<double> times;
  long peak_kib = 0;
  for (auto _ : state) {
    const ChildRun run = run_runner(script.string());
    if (run.status != 0) {
      state.SkipWithError(("the runner ended with status " + std::to_string(run.status)).c_str());
      break;
    }
    state.SetIterationTime(run.processor_seconds);
    times.push_back(run.processor_seconds);
    peak_kib = std::max(peak_kib, run.peak_kib);
  }
  std::filesystem::remove(script);
  if (times.empty()) return;
  std::sort(times.begin(), times.end());
  const double median = times[times.size() / 2];
  state.counters["matches"] = matches;
  state.counters["game_seconds"] = game_seconds(matches);
  state.counters["median_processor_ms"] = median * 1000;
  state.counters["times_real_time"] = game_seconds(matches) / median;
  state.counters["peak_kib"] = static_cast<double>(peak_kib);
}
BENCHMARK(BM_HeadlessWholeProgram)->Arg(1)->Arg(2)->Arg(4)->UseManualTime()->Unit(benchmark::kMillisecond)
    ->MinTime(2.0);

}  // namespace
