// The window program on SDL's offscreen driver with game controllers heard,
// for the tests that plug in SDL's virtual controller. Runs in a death test's
// child: it ends the process with the program's status.
#pragma once

#include <cstdlib>

#include "platform/sdl/window_runner.h"

namespace testing_support {

[[noreturn]] inline void play_offscreen_with_controllers(void (*main_program)()) {
  setenv("SDL_VIDEODRIVER", "offscreen", 1);
  setenv("SDL_AUDIODRIVER", "dummy", 1);
  setenv("XDG_CONFIG_HOME", "/dev/null/no-settings", 1);
  // The offscreen window never has the focus, without which SDL drops a
  // controller's events.
  setenv("SDL_JOYSTICK_ALLOW_BACKGROUND_EVENTS", "1", 1);
  std::exit(platform::sdl::play_in_window({"test", "0", main_program, nullptr, nullptr}, {}));
}

}  // namespace testing_support
