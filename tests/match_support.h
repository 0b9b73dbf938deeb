// Helpers for the match screen's tests.
#pragma once

#include <string>
#include <vector>

#include "game/running_screen.h"
#include "match/setup.h"
#include "match/state.h"
#include "platform/services.h"
#include "tests/support.h"

namespace match_support {

// The colours of a rectangle, row by row.
inline std::vector<int> area(int x1, int y1, int x2, int y2) {
  std::vector<int> colours;
  for (int y = y1; y <= y2; ++y)
    for (int x = x1; x <= x2; ++x) colours.push_back(read_pixel(x, y));
  return colours;
}

// The panel's black strip that shows the clock.
inline std::vector<int> display_strip() { return area(213, 95, 285, 106); }

// What the menu resets before a two-player match.
inline void chose_two_players() {
  side1_score = 0;
  side2_score = 0;
  match_minutes = 0;
  match_seconds = 0;
  one_player = 0;
}

// A two-player match as the menu starts it, kicked off and ready for frames.
inline void kicked_off_match() {
  chose_two_players();
  start_match();
  kick_off();
}

inline bool at_full_time() { return std::string(running_screen) == "full_time"; }

// Presses Enter at the first tick after full time has begun, so that a match
// that reaches full time also leaves it.
inline void press_enter_at_full_time(testing_support::VirtualRun& run) {
  run.host.on_tick = [&run](std::int64_t) {
    if (at_full_time()) run.host.press("\r");
  };
}

}  // namespace match_support
