// The program's end, bounded: once it has begun (a close, a signal, QUIT),
// the orderly path has a moment to finish; when the X server or the sound
// device holds it up longer, the watchdog ends the process itself, with one
// line and status 1.
#pragma once

#include <chrono>
#include <condition_variable>
#include <mutex>
#include <thread>

namespace platform::sdl {

// Leaves the orderly path room for the game's 200 ms grace and closing the
// window and the device, and still ends the program within a second.
constexpr auto orderly_end_time = std::chrono::milliseconds(750);

class EndWatchdog {
 public:
  EndWatchdog();
  // The orderly end has come through: nothing more to watch.
  ~EndWatchdog();
  EndWatchdog(const EndWatchdog&) = delete;
  EndWatchdog& operator=(const EndWatchdog&) = delete;

  // The end has begun (any thread; later calls keep the first deadline).
  void begin();

 private:
  void watch();

  std::mutex mutex_;
  std::condition_variable changed_;
  bool begun_ = false, finished_ = false;
  std::chrono::steady_clock::time_point deadline_;
  std::thread thread_;
};

// Ends the process at once with status 1 and one line on standard error,
// running nothing else: for when an orderly end cannot be had. Only the first
// thread to call it says anything.
[[noreturn]] void end_now(const char* message);

}  // namespace platform::sdl
