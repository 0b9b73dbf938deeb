// An animated GIF of a whole one-player match to full time, at scale 1, as
// the runner writes it: its size and how long the run takes with it.
#include <benchmark/benchmark.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>

namespace {

// The keys and the stop of tests/outputs/scripts/one_player_to_full_time.txt:
// a person plays on until full time, at about tick 13,400.
std::string whole_match_script() {
  std::ifstream in(std::string(TURFWICK_SOURCE_DIR) + "/tests/outputs/scripts/one_player_to_full_time.txt");
  std::string script, line;
  while (std::getline(in, line))
    if (line.find(" key ") != std::string::npos || line.ends_with(" stop")) script += line + "\n";
  return script;
}

int run_runner(const std::string& gif, const std::string& script) {
  const char* arguments[] = {TURFWICK_HEADLESS, "--gif", gif.c_str(), script.c_str(), nullptr};
  pid_t child = 0;
  if (posix_spawn(&child, TURFWICK_HEADLESS, nullptr, nullptr, const_cast<char* const*>(arguments), environ) != 0)
    return -1;
  int status = 0;
  if (waitpid(child, &status, 0) != child) return -1;
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

void BM_GifOfAWholeMatch(benchmark::State& state) {
  const auto folder = std::filesystem::temp_directory_path() / ("turfwick-gif-bench-" + std::to_string(getpid()));
  std::filesystem::create_directories(folder);
  const std::string script = (folder / "match.txt").string(), gif = (folder / "match.gif").string();
  std::ofstream(script) << whole_match_script();
  for (auto _ : state) {
    if (const int status = run_runner(gif, script); status != 0) {
      state.SkipWithError(("the runner ended with status " + std::to_string(status)).c_str());
      break;
    }
  }
  if (std::filesystem::exists(gif)) state.counters["gif_bytes"] = static_cast<double>(std::filesystem::file_size(gif));
  std::filesystem::remove_all(folder);
}
BENCHMARK(BM_GifOfAWholeMatch)->UseRealTime()->Unit(benchmark::kMillisecond);

}  // namespace
