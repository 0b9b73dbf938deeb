/*
 * Turns SDL's controller events into single key presses for the game. Open pads are kept in a map
 * by instance ID, and a button or stick event from an ID not in it gives no key, so the event that
 * adds a device has to be handled first. The d-pad is treated as a stick pushed fully out, so both
 * share one calculation of the direction.
 */
#include "platform/sdl/controller.h"

#include <cmath>
#include <numbers>

namespace platform::sdl {

namespace {

// About 40 % of the stick's travel: a stick at rest never drifts into a move.
constexpr double dead_zone = 13'000;

// Counter-clockwise from the right, as the angle runs.
constexpr SDL_Keycode sectors[8] = {SDLK_RIGHT, SDLK_PAGEUP, SDLK_UP,   SDLK_HOME,
                                    SDLK_LEFT,  SDLK_END,    SDLK_DOWN, SDLK_PAGEDOWN};

std::optional<SDL_Keycode> button_key(Uint8 button) {
  switch (button) {
    case SDL_CONTROLLER_BUTTON_A:
    case SDL_CONTROLLER_BUTTON_START: return SDLK_RETURN;
    case SDL_CONTROLLER_BUTTON_B:
    case SDL_CONTROLLER_BUTTON_BACK: return SDLK_ESCAPE;
    default: return std::nullopt;
  }
}

bool is_dpad(Uint8 button) {
  return button == SDL_CONTROLLER_BUTTON_DPAD_UP || button == SDL_CONTROLLER_BUTTON_DPAD_DOWN ||
         button == SDL_CONTROLLER_BUTTON_DPAD_LEFT || button == SDL_CONTROLLER_BUTTON_DPAD_RIGHT;
}

}  // namespace

std::optional<SDL_Keycode> stick_direction(int x, int y) {
  // The dead zone is a circle, not a square: (9000, 9000) is about 12728 from the centre and gives
  // nothing, (10000, 10000) is about 14142 and gives a direction.
  if (std::hypot(x, y) < dead_zone) return std::nullopt;
  // y is negated because SDL's axis grows downwards while the angle runs counter-clockwise.
  const double turns = std::atan2(-y, x) / (2 * std::numbers::pi);  // -1/2 .. 1/2
  // Rounds to the nearest eighth of a turn; the mask brings negative ones into 0 to 7. Straight
  // down is -1/4 turn, so -2 becomes 6, SDLK_DOWN.
  const int sector = static_cast<int>(std::lround(turns * 8)) & 7;
  return sectors[sector];
}

std::optional<SDL_Keycode> dpad_direction(bool up, bool down, bool left, bool right) {
  // Opposite buttons held together cancel out.
  const int x = (right ? 1 : 0) - (left ? 1 : 0), y = (down ? 1 : 0) - (up ? 1 : 0);
  if (x == 0 && y == 0) return std::nullopt;
  // Up and right give (32767, -32767), an eighth of a turn, so sector 1, SDLK_PAGEUP.
  return stick_direction(x * 32767, y * 32767);
}

Controllers::~Controllers() {
  for (auto& [id, pad] : pads_) SDL_GameControllerClose(pad.controller);
}

std::optional<SDL_Keycode> Controllers::handle(const SDL_Event& event) {
  switch (event.type) {
    case SDL_CONTROLLERDEVICEADDED: {
      // The event names the device's index; everything later, its instance.
      if (SDL_GameController* controller = SDL_GameControllerOpen(event.cdevice.which)) {
        const SDL_JoystickID id = SDL_JoystickInstanceID(SDL_GameControllerGetJoystick(controller));
        // SDL counts the opens of one controller, so closing here gives back only the extra one
        // and the stored pad stays usable.
        if (pads_.contains(id))
          SDL_GameControllerClose(controller);
        else
          pads_[id].controller = controller;
      }
      return std::nullopt;
    }
    case SDL_CONTROLLERDEVICEREMOVED: {
      const auto found = pads_.find(event.cdevice.which);
      if (found != pads_.end()) {
        SDL_GameControllerClose(found->second.controller);
        pads_.erase(found);
      }
      return std::nullopt;
    }
    case SDL_CONTROLLERBUTTONDOWN:
    case SDL_CONTROLLERBUTTONUP: {
      const auto found = pads_.find(event.cbutton.which);
      if (found == pads_.end()) return std::nullopt;
      Pad& pad = found->second;
      if (event.type != SDL_CONTROLLERBUTTONDOWN) return std::nullopt;
      if (is_dpad(event.cbutton.button)) {
        // The event names only the button that went down; a diagonal needs the state of the others
        // as well.
        auto held = [&](SDL_GameControllerButton button) {
          return SDL_GameControllerGetButton(pad.controller, button) != 0;
        };
        return dpad_direction(held(SDL_CONTROLLER_BUTTON_DPAD_UP), held(SDL_CONTROLLER_BUTTON_DPAD_DOWN),
                              held(SDL_CONTROLLER_BUTTON_DPAD_LEFT), held(SDL_CONTROLLER_BUTTON_DPAD_RIGHT));
      }
      return button_key(event.cbutton.button);
    }
    case SDL_CONTROLLERAXISMOTION: {
      const auto found = pads_.find(event.caxis.which);
      if (found == pads_.end()) return std::nullopt;
      if (event.caxis.axis != SDL_CONTROLLER_AXIS_LEFTX && event.caxis.axis != SDL_CONTROLLER_AXIS_LEFTY)
        return std::nullopt;
      Pad& pad = found->second;
      const auto direction = stick_direction(SDL_GameControllerGetAxis(pad.controller, SDL_CONTROLLER_AXIS_LEFTX),
                                             SDL_GameControllerGetAxis(pad.controller, SDL_CONTROLLER_AXIS_LEFTY));
      // Only the step out of the centre gives a key. Swinging from right to down while outside
      // gives nothing more until the stick has been back inside.
      const bool left_centre = direction && !pad.stick_out;
      pad.stick_out = direction.has_value();
      return left_centre ? direction : std::nullopt;
    }
    default:
      return std::nullopt;
  }
}

}  // namespace platform::sdl
