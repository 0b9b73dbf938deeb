// Game controllers as the game's keys: the stick's angle and dead zone, the
// d-pad, and a controller (SDL's virtual joystick) plugged into the running
// window program, whose presses reach the game's key queue exactly as the
// keyboard's keys for them.
#include <gtest/gtest.h>

#include <unistd.h>

#include <cstdio>
#include <cstdlib>

#include "platform/pacing.h"
#include "platform/sdl/controller.h"
#include "platform/sdl/key_text.h"
#include "platform/services.h"
#include "tests/controller_window.h"

using platform::sdl::dpad_direction;
using platform::sdl::stick_direction;

TEST(Controller, TheStickGivesEightDirectionsByItsAngle) {
  const struct {
    int x, y;
    std::optional<SDL_Keycode> key;
  } cases[] = {
      {0, 0, std::nullopt},
      {9000, 9000, std::nullopt},  // inside the dead zone
      {-12000, 0, std::nullopt},
      {32767, 0, SDLK_RIGHT},
      {32767, -13000, SDLK_RIGHT},  // 21.6 degrees up
      {32767, -14000, SDLK_PAGEUP},  // 23.1 degrees up
      {23000, -23000, SDLK_PAGEUP},
      {0, -32768, SDLK_UP},
      {-23000, -23000, SDLK_HOME},
      {-32768, 0, SDLK_LEFT},
      {-23000, 23000, SDLK_END},
      {0, 32767, SDLK_DOWN},
      {23000, 23000, SDLK_PAGEDOWN},
      {14000, 0, SDLK_RIGHT},  // just out of the dead zone
  };
  for (const auto& c : cases) EXPECT_EQ(stick_direction(c.x, c.y), c.key) << c.x << ", " << c.y;
}

TEST(Controller, TheDpadGivesADiagonalForTwoButtonsBesideEachOther) {
  EXPECT_EQ(dpad_direction(false, false, false, false), std::nullopt);
  EXPECT_EQ(dpad_direction(true, false, false, false), SDLK_UP);
  EXPECT_EQ(dpad_direction(false, true, false, false), SDLK_DOWN);
  EXPECT_EQ(dpad_direction(false, false, true, false), SDLK_LEFT);
  EXPECT_EQ(dpad_direction(false, false, false, true), SDLK_RIGHT);
  EXPECT_EQ(dpad_direction(true, false, true, false), SDLK_HOME);
  EXPECT_EQ(dpad_direction(true, false, false, true), SDLK_PAGEUP);
  EXPECT_EQ(dpad_direction(false, true, true, false), SDLK_END);
  EXPECT_EQ(dpad_direction(false, true, false, true), SDLK_PAGEDOWN);
  EXPECT_EQ(dpad_direction(true, true, false, false), std::nullopt);  // opposite buttons cancel
}

namespace {

// A controller that the "game" plugs in itself, then works like a person.
SDL_Joystick* plug_in_controller() {
  SDL_VirtualJoystickDesc description{};
  description.version = SDL_VIRTUAL_JOYSTICK_DESC_VERSION;
  description.type = SDL_JOYSTICK_TYPE_GAMECONTROLLER;
  description.naxes = SDL_CONTROLLER_AXIS_MAX;
  description.nbuttons = SDL_CONTROLLER_BUTTON_MAX;
  description.name = "test controller";
  const int index = SDL_JoystickAttachVirtualEx(&description);
  return index < 0 ? nullptr : SDL_JoystickOpen(index);
}

// Lets the window's thread see the controller's state, in the game's time.
void pause_a_moment() {
  const auto until = platform::host().now() + platform::timer_hz / 10;
  while (platform::host().now() < until) platform::host().wait(until, false);
}

void press_button(SDL_Joystick* stick, SDL_GameControllerButton button) {
  SDL_JoystickSetVirtualButton(stick, button, 1);
  pause_a_moment();
  SDL_JoystickSetVirtualButton(stick, button, 0);
  pause_a_moment();
}

void move_stick(SDL_Joystick* stick, Sint16 x, Sint16 y) {
  SDL_JoystickSetVirtualAxis(stick, SDL_CONTROLLER_AXIS_LEFTX, x);
  SDL_JoystickSetVirtualAxis(stick, SDL_CONTROLLER_AXIS_LEFTY, y);
  pause_a_moment();
}

std::string keyboard(SDL_Keycode key) { return *platform::sdl::key_text_of_press(key, KMOD_NONE); }

void controller_session() {
  set_screen_mode();
  SDL_Joystick* stick = plug_in_controller();
  if (!stick) {
    std::fprintf(stderr, "no virtual joystick: %s\n", SDL_GetError());
    std::exit(3);
  }
  pause_a_moment();
  press_button(stick, SDL_CONTROLLER_BUTTON_A);
  press_button(stick, SDL_CONTROLLER_BUTTON_START);
  press_button(stick, SDL_CONTROLLER_BUTTON_B);
  press_button(stick, SDL_CONTROLLER_BUTTON_BACK);
  press_button(stick, SDL_CONTROLLER_BUTTON_X);  // no key
  press_button(stick, SDL_CONTROLLER_BUTTON_DPAD_DOWN);
  // Up held, then Left beside it: Up, then the diagonal; letting go moves nothing.
  SDL_JoystickSetVirtualButton(stick, SDL_CONTROLLER_BUTTON_DPAD_UP, 1);
  pause_a_moment();
  SDL_JoystickSetVirtualButton(stick, SDL_CONTROLLER_BUTTON_DPAD_LEFT, 1);
  pause_a_moment();
  SDL_JoystickSetVirtualButton(stick, SDL_CONTROLLER_BUTTON_DPAD_LEFT, 0);
  SDL_JoystickSetVirtualButton(stick, SDL_CONTROLLER_BUTTON_DPAD_UP, 0);
  pause_a_moment();
  move_stick(stick, 32767, 0);
  move_stick(stick, 32767, -14000);  // turning without coming back moves nothing
  move_stick(stick, 0, 0);
  move_stick(stick, 23000, 23000);
  move_stick(stick, 0, 0);
  move_stick(stick, 5000, -5000);  // the dead zone
  move_stick(stick, 0, 0);
  // Unplugged and plugged in again: it goes on working.
  SDL_JoystickClose(stick);
  SDL_JoystickDetachVirtual(0);
  pause_a_moment();
  stick = plug_in_controller();
  pause_a_moment();
  press_button(stick, SDL_CONTROLLER_BUTTON_A);

  const std::vector<std::string> expected = {
      keyboard(SDLK_RETURN), keyboard(SDLK_RETURN), keyboard(SDLK_ESCAPE), keyboard(SDLK_ESCAPE),
      keyboard(SDLK_DOWN),   keyboard(SDLK_UP),     keyboard(SDLK_HOME),   keyboard(SDLK_RIGHT),
      keyboard(SDLK_PAGEDOWN), keyboard(SDLK_RETURN)};
  std::vector<std::string> got;
  for (std::string key; !(key = poll_key()).empty();) got.push_back(key);
  if (got != expected) {
    std::fprintf(stderr, "%zu keys, not %zu:", got.size(), expected.size());
    for (const auto& key : got) std::fprintf(stderr, " [%d %d]", key[0], key.size() > 1 ? key[1] : 0);
    std::fprintf(stderr, "\n");
    std::exit(4);
  }
  end_program();
}

}  // namespace

TEST(Controller, AVirtualControllerPressesTheKeyboardsKeysThroughTheKeyQueue) {
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  EXPECT_EXIT(
      testing_support::play_offscreen_with_controllers(controller_session),
      testing::ExitedWithCode(0), "^$");
}
