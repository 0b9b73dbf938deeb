#include "platform/sdl/end_watchdog.h"

#include <unistd.h>

#include <atomic>
#include <string>

namespace platform::sdl {

EndWatchdog::EndWatchdog() : thread_([this] { watch(); }) {}

EndWatchdog::~EndWatchdog() {
  {
    std::lock_guard lock(mutex_);
    finished_ = true;
  }
  changed_.notify_all();
  thread_.join();
}

void EndWatchdog::begin() {
  {
    std::lock_guard lock(mutex_);
    if (begun_) return;
    begun_ = true;
    deadline_ = std::chrono::steady_clock::now() + orderly_end_time;
  }
  changed_.notify_all();
}

void EndWatchdog::watch() {
  std::unique_lock lock(mutex_);
  changed_.wait(lock, [&] { return begun_ || finished_; });
  if (changed_.wait_until(lock, deadline_, [&] { return finished_; })) return;
  end_now("the display or the sound device did not let the program end in order; ended without them");
}

void end_now(const char* message) {
  // One thread ends the process; any other that comes here waits for it.
  static std::atomic_flag ending = ATOMIC_FLAG_INIT;
  if (ending.test_and_set()) {
    for (;;) ::pause();
  }
  // Only write and _exit: other threads may hold any lock, stdio's included.
  const std::string line = std::string("turfwick: ") + message + "\n";
  [[maybe_unused]] const ssize_t written = ::write(STDERR_FILENO, line.data(), line.size());
  ::_exit(1);
}

}  // namespace platform::sdl
