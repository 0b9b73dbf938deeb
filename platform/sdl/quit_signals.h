// SIGINT and SIGTERM end the program like a closed window: they become an
// SDL_QUIT event for the event loop.
//
// They are blocked in every thread and taken by one watcher thread, so they
// reach the event loop whichever thread the system would have picked (a
// signal handler on another thread would not wake the loop's wait).
#pragma once

#include <atomic>
#include <thread>

namespace platform::sdl {

// Call first, before any thread starts: every thread inherits the block.
void block_quit_signals();

class QuitSignalWatcher {
 public:
  QuitSignalWatcher();
  ~QuitSignalWatcher();
  QuitSignalWatcher(const QuitSignalWatcher&) = delete;
  QuitSignalWatcher& operator=(const QuitSignalWatcher&) = delete;

 private:
  std::atomic<bool> stopping_{false};
  std::thread thread_;
};

}  // namespace platform::sdl
