// The backend under the services: where time, key presses and the picture
// come from and go to. Each backend implements it: the window (platform/sdl)
// on the host's clock, the headless runner (platform/headless) on a virtual
// clock. The services above are the same for all of them.
#pragma once

#include <optional>
#include <string>

#include "platform/frame/frame_buffer.h"
#include "platform/timer.h"

namespace platform {

class Host {
 public:
  virtual ~Host() = default;

  // Timer counts since the program started; never goes back.
  virtual TimerCount now() = 0;

  // Timer counts since midnight at the moment the program started.
  virtual TimerCount start_time_of_day() = 0;

  // Blocks the game thread until now() >= deadline, or sooner when
  // wake_on_key is set and a key press is waiting. A request to end the
  // program (window closed, SIGTERM) ends it from here with status 0.
  virtual void wait(TimerCount deadline, bool wake_on_key) = 0;

  // The next key press, if one waits.
  virtual std::optional<std::string> take_key() = 0;

  // The screen has changed: show it (within a tick).
  virtual void present(const Screen& screen) = 0;

  // Called at the services' checkpoints: ends the program from here (status
  // 0) when the person has asked for it. Never waits.
  virtual void check_quit() {}
};

// The backend of this program run, set once before the game starts by
// install_host (platform/run.h).
inline Host* installed_host = nullptr;
inline Host& host() { return *installed_host; }

// How the program ends: end_program and the services' stops unwind the game
// thread with this, and the backend turns it into the exit status.
struct ProgramEnd {
  int status = 0;
  std::string message;  // empty for a normal end
};

// Stops the program with one of the services' messages ("Illegal function
// call", "Overflow", "Out of memory"): exit status 1.
[[noreturn]] void stop(const char* message);

}  // namespace platform
