/*
 * Starts SDL's video, checking the environment first and the chosen driver afterwards, and returns
 * an empty string on success or else the reason as text.
 */
#include "platform/sdl/display.h"

#include <SDL.h>

#include <cstdlib>
#include <cstring>

namespace platform::sdl {

namespace {

const char* variable(const char* name) {
  const char* value = std::getenv(name);
  // A variable set to nothing counts as unset.
  return value && *value ? value : nullptr;
}

const char* display_name() {
  // With both variables set, the message names the X display.
  if (const char* x11 = variable("DISPLAY")) return x11;
  return variable("WAYLAND_DISPLAY");
}

std::string display_failure(const std::string& reason) {
  if (const char* name = display_name()) return std::string("cannot open the display '") + name + "': " + reason;
  return "no display: DISPLAY is not set (" + reason + ")";
}

bool shows_nothing(const char* driver) {
  return std::strcmp(driver, "offscreen") == 0 || std::strcmp(driver, "dummy") == 0;
}

}  // namespace

std::string open_display() {
  // A driver asked for by name skips the checks of the environment and may be one that shows
  // nothing.
  const bool driver_asked = variable("SDL_VIDEODRIVER") != nullptr;
  if (!driver_asked) {
    if (!display_name()) return "no display: DISPLAY is not set";
    // An X display alone: no detour through drivers that would only print
    // their own complaints before failing.
    if (!variable("WAYLAND_DISPLAY")) SDL_SetHint(SDL_HINT_VIDEODRIVER, "x11");
  }
  if (SDL_Init(SDL_INIT_VIDEO) != 0) return display_failure(SDL_GetError());
  const char* driver = SDL_GetCurrentVideoDriver();
  if (!driver_asked && driver && shows_nothing(driver)) {
    // SDL_Init has succeeded by now, so it is undone before failure is reported.
    SDL_Quit();
    return display_failure(std::string("only the \"") + driver + "\" video driver works");
  }
  return {};
}

}  // namespace platform::sdl
