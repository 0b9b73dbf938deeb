// Small scripted positions for the play steps: probe colours set by hand, or a
// real pitch with lines placed where a test needs them.
#pragma once

#include <array>

#include "match/state.h"

namespace play_fixture {

// Colours the pitch gives its free points and segments, and blocked ones.
constexpr float axis_grass = 191;
constexpr float diagonal_grass = 120;
constexpr float side1 = 44;
constexpr float side2 = 53;
constexpr float white = 15;
constexpr float surround = 2;

// The eight near probes, in probe order: left, up-left, up, up-right, right,
// down-right, down, down-left.
using NearProbes = std::array<float, 8>;

constexpr NearProbes fresh_point = {axis_grass, diagonal_grass, axis_grass, diagonal_grass,
                                    axis_grass, diagonal_grass, axis_grass, diagonal_grass};

inline void set_near_probes(const NearProbes& colours) {
  probe_left = colours[0];
  probe_up_left = colours[1];
  probe_up = colours[2];
  probe_up_right = colours[3];
  probe_right = colours[4];
  probe_down_right = colours[5];
  probe_down = colours[6];
  probe_down_left = colours[7];
}

}  // namespace play_fixture
