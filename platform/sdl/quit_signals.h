// SIGINT and SIGTERM end the program like a closed window.
//
// They are blocked in every thread and taken by one watcher thread with
// sigwait, so they are noticed whatever the X server or the sound device
// does: a stopped X server would never wake an event loop through it.
#pragma once

#include <atomic>
#include <functional>
#include <thread>

namespace platform::sdl {

// Call first, before any thread starts: every thread inherits the block.
void block_quit_signals();

class QuitSignalWatcher {
 public:
  // on_signal runs on the watcher's thread at each signal.
  explicit QuitSignalWatcher(std::function<void()> on_signal);
  ~QuitSignalWatcher();
  QuitSignalWatcher(const QuitSignalWatcher&) = delete;
  QuitSignalWatcher& operator=(const QuitSignalWatcher&) = delete;

 private:
  std::atomic<bool> stopping_{false};
  std::thread thread_;
};

}  // namespace platform::sdl
