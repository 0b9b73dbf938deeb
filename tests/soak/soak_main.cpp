// turfwick-soak: many whole program runs with a random player, by seed.
//
//   turfwick-soak [--runs N] [--seed FIRST] [--jobs J] [--quiet]
//
// Runs the seeds FIRST .. FIRST + N - 1 (default 1000 runs from seed 0),
// spread over J processes, and prints the figures and every failing seed
// (a run is checked by the rules of invariants.h; one that takes a minute of
// real time counts as a hang). Exit status 0 when every run kept the rules,
// 1 otherwise, 2 for a bad command line.
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "tests/soak/whole_run.h"

namespace {

constexpr unsigned hang_seconds = 60;

// Plain numbers, so that a worker can send them up a pipe as they are.
struct Totals {
  std::int64_t runs = 0, failures = 0;
  soak::RunCounts counts;

  void add(const soak::RunFigures& run) {
    ++runs;
    failures += run.failure.empty() ? 0 : 1;
    counts += run.counts;
  }
  void add(const Totals& other) {
    runs += other.runs;
    failures += other.failures;
    counts += other.counts;
  }
};

std::uint64_t current_seed = 0;

void on_hang(int) {
  char line[96];
  const int length = std::snprintf(line, sizeof line, "seed %llu: no end after %u seconds of real time\n",
                                   static_cast<unsigned long long>(current_seed), hang_seconds);
  (void)!write(STDOUT_FILENO, line, static_cast<std::size_t>(length));
  _exit(1);
}

// One worker: the seeds first + k * jobs; its totals go up the pipe.
Totals run_seeds(std::uint64_t first, std::int64_t count, int job, int jobs) {
  signal(SIGALRM, on_hang);
  Totals totals;
  for (std::int64_t i = job; i < count; i += jobs) {
    current_seed = first + static_cast<std::uint64_t>(i);
    alarm(hang_seconds);
    const soak::RunFigures run = soak::run_whole_program(current_seed);
    alarm(0);
    totals.add(run);
    if (!run.failure.empty())
      std::printf("seed %llu: %s\n", static_cast<unsigned long long>(current_seed), run.failure.c_str());
  }
  std::fflush(stdout);
  return totals;
}

bool whole_number(const char* text, std::int64_t low, std::int64_t& value) {
  char* end = nullptr;
  errno = 0;
  const long long parsed = std::strtoll(text, &end, 10);
  if (errno != 0 || end == text || *end != '\0' || parsed < low) return false;
  value = parsed;
  return true;
}

}  // namespace

int main(int argc, char** argv) {
  std::int64_t runs = 1000, first = 0, jobs = 1;
  for (int i = 1; i < argc; ++i) {
    const std::string option = argv[i];
    std::int64_t* target = option == "--runs" ? &runs : option == "--seed" ? &first : option == "--jobs" ? &jobs : nullptr;
    const std::int64_t low = option == "--seed" ? 0 : 1;
    if (!target || i + 1 >= argc || !whole_number(argv[++i], low, *target) || jobs > 256) {
      std::fprintf(stderr, "usage: turfwick-soak [--runs N] [--seed FIRST] [--jobs J]\n");
      return 2;
    }
  }

  const auto started = std::chrono::steady_clock::now();
  Totals totals;
  std::vector<std::pair<pid_t, int>> workers;
  for (int job = 0; job < jobs; ++job) {
    int pipe_ends[2];
    if (pipe(pipe_ends) != 0) return 1;
    std::fflush(stdout);
    const pid_t pid = fork();
    if (pid < 0) return 1;
    if (pid == 0) {
      close(pipe_ends[0]);
      const Totals mine = run_seeds(static_cast<std::uint64_t>(first), runs, job, static_cast<int>(jobs));
      (void)!write(pipe_ends[1], &mine, sizeof mine);
      _exit(0);
    }
    close(pipe_ends[1]);
    workers.emplace_back(pid, pipe_ends[0]);
  }
  bool worker_failed = false;
  for (const auto& [pid, from_worker] : workers) {
    Totals theirs;
    const bool got = read(from_worker, &theirs, sizeof theirs) == static_cast<ssize_t>(sizeof theirs);
    close(from_worker);
    int status = 0;
    waitpid(pid, &status, 0);
    if (got)
      totals.add(theirs);
    else
      worker_failed = true;
  }
  const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count();

  const soak::RunCounts& c = totals.counts;
  std::printf(
      "runs %lld (seeds %lld..%lld), ticks %lld (%.1f hours of play), matches %lld, full times %lld, goals %lld, "
      "moves %lld, matches across midnight %lld, keys %lld (%lld lost to a full queue), failures %lld, "
      "%.1f s on %lld processes\n",
      static_cast<long long>(totals.runs), static_cast<long long>(first), static_cast<long long>(first + runs - 1),
      static_cast<long long>(c.ticks), static_cast<double>(c.ticks) * 65536 / 1193182 / 3600,
      static_cast<long long>(c.matches), static_cast<long long>(c.full_times), static_cast<long long>(c.goals),
      static_cast<long long>(c.moves), static_cast<long long>(c.midnights), static_cast<long long>(c.keys_pressed),
      static_cast<long long>(c.keys_lost), static_cast<long long>(totals.failures), seconds,
      static_cast<long long>(jobs));
  return totals.failures == 0 && !worker_failed && totals.runs == runs ? 0 : 1;
}
