// A controller plays the game as a person would: SDL's virtual joystick, in
// the window program on SDL's offscreen driver, takes the menu to a
// two-player match and makes two moves, by the d-pad and by the stick. Each
// screen must be the headless runner's picture of the same screen after the
// keyboard's keys (the menu's bouncing balls and the match clock's digits
// aside, which depend on the moment).
#include <SDL.h>
#include <gtest/gtest.h>
#include <png.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <thread>

#include "frontend/main_program.h"
#include "platform/sdl/real_host.h"
#include "platform/pacing.h"
#include "tests/controller_window.h"
#include "tests/support.h"

using testing_support::TempDir;

namespace {

constexpr int width = platform::screen_width, height = platform::screen_height;

struct Picture {
  std::vector<std::uint32_t> colours;  // 0xRRGGBB a pixel
};

using Mask = std::vector<bool>;

// Both corners belong to the rectangle, so region(83, 85, 85, 88) is 3 pixels wide and 4 high.
// Pixels count row by row from the top left, the same order as in Picture::colours, which lets
// same() use one index for both.
Mask region(int x1, int y1, int x2, int y2) {
  Mask mask(width * height, false);
  for (int y = y1; y <= y2; ++y)
    for (int x = x1; x <= x2; ++x) mask[y * width + x] = true;
  return mask;
}

// The left mask comes in by value and becomes the result. Its size bounds the loop, so b must be
// at least as long; region() makes them all width * height.
Mask operator|(Mask a, const Mask& b) {
  for (std::size_t i = 0; i < a.size(); ++i) a[i] = a[i] || b[i];
  return a;
}

Mask minus(Mask a, const Mask& b) {
  for (std::size_t i = 0; i < a.size(); ++i) a[i] = a[i] && !b[i];
  return a;
}

// The same regions as the window tests leave out.
const Mask nothing(width * height, false);
// A frame around the menu's middle: the rectangle from 83, 85 to 236, 148 is taken out of the
// ignored area and so is compared, except for two small blocks in its top left and bottom right
// corners, which are ignored again.
const Mask menu_balls = minus(region(2, 37, 317, 197), region(83, 85, 236, 148)) | region(83, 85, 85, 88) |
                        region(233, 145, 236, 148);
const Mask match_clock = region(220, 97, 274, 103);

// Any failure gives an empty picture, which same() never accepts, so an unreadable reference can't
// pass as a match.
Picture read_png(const std::string& path) {
  png_image image{};
  image.version = PNG_IMAGE_VERSION;
  Picture picture;
  if (!png_image_begin_read_from_file(&image, path.c_str())) return picture;
  // Asks libpng for 8-bit RGB whatever the file holds. It must be set before PNG_IMAGE_SIZE, which
  // works out the buffer's size from the format.
  image.format = PNG_FORMAT_RGB;
  std::vector<std::uint8_t> rgb(PNG_IMAGE_SIZE(image));
  if (!png_image_finish_read(&image, nullptr, rgb.data(), 0, nullptr)) return picture;
  for (std::size_t i = 0; i + 2 < rgb.size(); i += 3)
    picture.colours.push_back(rgb[i] << 16 | rgb[i + 1] << 8 | rgb[i + 2]);
  return picture;
}

// Looks each pixel up in the frame's own palette, then scales the 6-bit colour to 8 bits, rounding
// to the nearest: 63 gives 255, and 32 gives (8160 + 31) / 63 = 130. The comparison is exact, so
// the runner's PNGs have to come out with the same rounding.
Picture of_frame(const platform::sdl::Frame& frame) {
  Picture picture;
  for (std::uint8_t index : frame.pixels) {
    const platform::Rgb6& c = frame.palette[index];
    auto shown = [](int v) { return static_cast<std::uint32_t>((v * 255 + 31) / 63); };
    picture.colours.push_back(shown(c.red) << 16 | shown(c.green) << 8 | shown(c.blue));
  }
  return picture;
}

// An empty picture equals nothing, not even another empty one: shown_ is empty until the first
// frame arrives, and must not count as a screen.
bool same(const Picture& a, const Picture& b, const Mask& ignore) {
  if (a.colours.size() != b.colours.size() || a.colours.empty()) return false;
  for (std::size_t i = 0; i < a.colours.size(); ++i)
    if (!ignore[i] && a.colours[i] != b.colours[i]) return false;
  return true;
}

// The keys are in the order of Person::play's presses: enter for A and START, down and up for the
// d-pad, pgup for the stick pushed up and right. The snapshot names are those references() reads
// back.
const char* const script = R"(at 80 snapshot intro.png
at 100 key enter
at 255 snapshot title.png
at 260 key enter
at 265 snapshot menu.png
at 266 key down
at 268 snapshot menu_two_players.png
at 268 key enter
at 285 snapshot kick_off.png
at 285 state kick_off.json
at 290 key up
at 320 snapshot dpad_up.png
at 330 key pgup
at 360 snapshot stick_up_right.png
at 370 stop
)";

// The runner's pictures for each side's kick-off (the side is drawn from
// the clock when the title is left), by side.
std::map<char, std::map<std::string, Picture>> references(const TempDir& dir) {
  std::map<char, std::map<std::string, Picture>> found;
  // Starts the runner one second later each time until both sides have had a kick-off. A failed
  // run or a state without the side ends the search early, and the test's size check then reports
  // it.
  for (int second = 0; second < 60 && found.size() < 2; ++second) {
    char start[16];
    std::snprintf(start, sizeof start, "12:00:%02d.00", second);
    const auto result = testing_support::run_headless(dir, script, {"--start", start});
    if (result.status != 0) break;
    const std::string state = testing_support::read_file(dir / "kick_off.json");
    const auto at = state.find("\"side_to_move\": ");
    if (at == std::string::npos) break;
    // The searched text is 16 characters long, so this is the first character of the value.
    const char side = state[at + 16];
    // Every run overwrites the same files in dir, so a new side's pictures are read before the
    // next start time is tried.
    if (found.contains(side)) continue;
    for (const char* name : {"intro", "title", "menu", "menu_two_players", "kick_off", "dpad_up", "stick_up_right"})
      found[side][name] = read_png((dir / (std::string(name) + ".png")).string());
  }
  return found;
}

// Global because the game is started through a plain function pointer, which can't carry captures.
// The test fills it before the game starts, and the person's thread reads it.
std::map<char, std::map<std::string, Picture>> expected;

// The person with the controller, on a thread of its own.
class Person {
 public:
  Person() : stick_(plug_in()) {}

  // Each press waits for the screen it belongs to, so no press depends on how fast the game runs.
  void play() {
    // Up to the menu either side's pictures will do; the side only matters from the kick-off on.
    auto& any_side = expected.begin()->second;
    wait_for("the finished intro", [&](const Picture& p) { return same(p, any_side["intro"], nothing); });
    press(SDL_CONTROLLER_BUTTON_A);
    wait_for("the finished title", [&](const Picture& p) { return same(p, any_side["title"], nothing); });
    press(SDL_CONTROLLER_BUTTON_START);
    wait_for("the menu", [&](const Picture& p) { return same(p, any_side["menu"], menu_balls); });
    press(SDL_CONTROLLER_BUTTON_DPAD_DOWN);
    wait_for("TWO PLAYERS", [&](const Picture& p) { return same(p, any_side["menu_two_players"], menu_balls); });
    press(SDL_CONTROLLER_BUTTON_A);
    // Stays 0 until one side's kick-off matches; the matching key then picks the pictures for both
    // moves.
    char side = 0;
    wait_for("a kick-off", [&](const Picture& p) {
      for (auto& [each, pictures] : expected)
        if (same(p, pictures["kick_off"], match_clock)) side = each;
      return side != 0;
    });
    auto& pictures = expected[side];
    press(SDL_CONTROLLER_BUTTON_DPAD_UP);
    wait_for("the d-pad's move up", [&](const Picture& p) { return same(p, pictures["dpad_up"], match_clock); });
    // SDL's y axis grows downwards, so 23000, -23000 is 45 degrees up and right. The stick isn't
    // let go: the process ends with this move.
    SDL_JoystickSetVirtualAxis(stick_, SDL_CONTROLLER_AXIS_LEFTX, 23000);
    SDL_JoystickSetVirtualAxis(stick_, SDL_CONTROLLER_AXIS_LEFTY, -23000);
    wait_for("the stick's move up and right",
             [&](const Picture& p) { return same(p, pictures["stick_up_right"], match_clock); });
    // Ends the process from this thread while the game still runs on another, without destructors
    // or exit handlers. Status 0 is what the test expects.
    std::_Exit(0);
  }

 private:
  // With the full number of controller axes and buttons, SDL's controller constants serve directly
  // as the joystick's indexes.
  static SDL_Joystick* plug_in() {
    SDL_VirtualJoystickDesc description{};
    description.version = SDL_VIRTUAL_JOYSTICK_DESC_VERSION;
    description.type = SDL_JOYSTICK_TYPE_GAMECONTROLLER;
    description.naxes = SDL_CONTROLLER_AXIS_MAX;
    description.nbuttons = SDL_CONTROLLER_BUTTON_MAX;
    const int index = SDL_JoystickAttachVirtualEx(&description);
    return index < 0 ? nullptr : SDL_JoystickOpen(index);
  }

  // SDL notices a virtual button only when it next updates its joysticks, so the button stays down
  // for 60 ms; let go at once, the press could be missed.
  void press(SDL_GameControllerButton button) {
    SDL_JoystickSetVirtualButton(stick_, button, 1);
    std::this_thread::sleep_for(std::chrono::milliseconds(60));
    SDL_JoystickSetVirtualButton(stick_, button, 0);
  }

  // Looks every 20 ms for at most 60 seconds. On a timeout both the message and status 5 make the
  // death test fail, and the message names the screen that was missing.
  template <typename Shows>
  void wait_for(const char* what, Shows shows) {
    auto& host = dynamic_cast<platform::sdl::RealHost&>(platform::host());
    const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    while (std::chrono::steady_clock::now() < until) {
      // Without a new frame shown_ keeps the last one, so a screen that stands still, or was taken
      // during the wait before, is still compared.
      if (host.take_frame(frame_, serial_)) shown_ = of_frame(frame_);
      if (shows(shown_)) return;
      std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    std::fprintf(stderr, "the game never showed %s\n", what);
    std::_Exit(5);
  }

  SDL_Joystick* stick_;
  platform::sdl::Frame frame_;
  std::uint64_t serial_ = 0;
  Picture shown_;
};

// The thread is detached because nobody joins it: it ends the whole process, by success or by
// timeout.
void game_with_a_person() {
  std::thread([] { Person().play(); }).detach();
  main_program();
}

}  // namespace

TEST(ControllerPlay, TheMenuAndTwoMovesAreTheRunnersForTheKeyboardsKeys) {
  TempDir dir;
  expected = references(dir);
  // The game under test may give either side the kick-off, so pictures of both are needed.
  ASSERT_EQ(expected.size(), 2u) << "no start time gives each side the kick-off";
  // In this style the child runs the test program afresh, up to the death test, instead of going
  // on from a fork. It therefore fills expected itself.
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  // The pattern allows no output at all on stderr, so a stray warning fails the test as well.
  EXPECT_EXIT(
      testing_support::play_offscreen_with_controllers(game_with_a_person),
      testing::ExitedWithCode(0), "^$");
}
