// Helpers for the match screen's tests.
#pragma once

#include <vector>

#include "match/setup.h"
#include "match/state.h"
#include "platform/services.h"

namespace match_support {

// The colours of a rectangle, row by row.
inline std::vector<int> area(int x1, int y1, int x2, int y2) {
  std::vector<int> colours;
  for (int y = y1; y <= y2; ++y)
    for (int x = x1; x <= x2; ++x) colours.push_back(read_pixel(x, y));
  return colours;
}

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

}  // namespace match_support
