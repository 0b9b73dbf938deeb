// What the window's event loop and a host under it share, whichever host it
// is: key presses and the quit request go to the game's side, the presented
// frame comes back. The window's thread calls press(), request_quit() and
// take_frame(); the game thread hands frames over, with where the game's
// description says the ball stands.
#pragma once

#include <cstdint>
#include <functional>
#include <mutex>
#include <optional>
#include <string>

#include "platform/frame/frame_buffer.h"
#include "platform/game.h"

namespace platform::sdl {

// A pixel of the frame.
struct FramePoint {
  int x = 0, y = 0;
  friend bool operator==(const FramePoint&, const FramePoint&) = default;
};

// What the window shows: the pixels and the palette, taken together, and
// the ball's pixel while a match is on.
struct Frame {
  decltype(Screen::pixels) pixels{};
  Palette palette{};
  std::optional<FramePoint> ball{};
};

class WindowLink {
 public:
  virtual ~WindowLink() = default;

  // `repeat` marks a key's auto-repeat.
  virtual void press(std::string key, bool repeat) = 0;
  virtual void request_quit() = 0;
  // While paused the game's time stands still.
  virtual void set_paused(bool paused) = 0;

  // Copies the last presented frame when it is newer than `serial`.
  bool take_frame(Frame& frame, std::uint64_t& serial);
  // Runs on the game thread after each frame handed over, to wake the window.
  std::function<void()> on_present;
  // Read on the game thread with each frame handed over (nothing: no ball).
  GameView (*describe_game)() = nullptr;

 protected:
  // The game thread's side of present().
  void hand_over(const Screen& screen);

 private:
  std::mutex frame_mutex_;
  Frame frame_;
  std::uint64_t frame_serial_ = 0;
};

}  // namespace platform::sdl
