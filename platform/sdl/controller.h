// Game controllers through SDL's game controller API, as the game's keys: the
// d-pad or the left stick move in eight directions, the south face button
// (A) or Start is Enter, the east face button (B) or Back is Esc. A press goes
// into the key queue as the keyboard's key for it would. Controllers may be
// plugged in or out at any time.
//
// Every move is a turn in this game, so nothing moves twice by accident: the
// stick moves once as it leaves the centre, by its angle then, and again only
// after coming back; the d-pad moves when a button goes down (a second one
// beside it held makes a diagonal), never when one is let go.
#pragma once

#include <SDL.h>

#include <map>
#include <optional>

namespace platform::sdl {

// The direction key of a stick's position (SDL's axes, y down), by its angle
// in eight sectors; none inside the dead zone.
std::optional<SDL_Keycode> stick_direction(int x, int y);

// The direction key of the d-pad's buttons held: one, or two beside each
// other for a diagonal.
std::optional<SDL_Keycode> dpad_direction(bool up, bool down, bool left, bool right);

class Controllers {
 public:
  Controllers() = default;
  ~Controllers();
  Controllers(const Controllers&) = delete;
  Controllers& operator=(const Controllers&) = delete;

  // The game's key that a controller event gives, if any; opens and closes
  // controllers as they come and go.
  std::optional<SDL_Keycode> handle(const SDL_Event& event);

 private:
  struct Pad {
    SDL_GameController* controller = nullptr;
    bool stick_out = false;  // out of the dead zone
  };

  std::map<SDL_JoystickID, Pad> pads_;
};

}  // namespace platform::sdl
