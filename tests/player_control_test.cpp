// The key step: which keys arm which move, and which are refused or dropped.
#include <gtest/gtest.h>

#include <string>

#include "match/player_control.h"
#include "match/state.h"
#include "tests/play_fixture.h"
#include "tests/support.h"

using namespace play_fixture;

namespace {

// The probe is a pointer to the global colour itself, so a test can open or close exactly the
// point that one key depends on and leave the other seven alone.
struct KeyCase {
  const char* name;
  int scan;
  float direction;
  float* probe;
};

// The play state is global and outlives a test, so the constructor puts back phase 1, side 1 and
// the frame step, and then frees all eight probes. A test that needs a blocked direction closes it
// itself.
class MatchKeys : public testing::Test {
 protected:
  MatchKeys() {
    reset_play_state();
    set_near_probes(fresh_point);
  }
  testing_support::VirtualRun run;
};

// Direction codes run clockwise in two groups: 1 to 4 from left for the straight moves, 5 to 8
// from up-left for the diagonals. The probe order of set_near_probes alternates the two, so its
// index is not the code: up-left is index 1 there but direction 5 here.
const KeyCase key_cases[] = {
    {"Left", 75, 1, &probe_left},       {"Up", 72, 2, &probe_up},
    {"Right", 77, 3, &probe_right},     {"Down", 80, 4, &probe_down},
    {"Home", 71, 5, &probe_up_left},    {"PgUp", 73, 6, &probe_up_right},
    {"PgDn", 81, 7, &probe_down_right}, {"End", 79, 8, &probe_down_left},
};

TEST_F(MatchKeys, EachDirectionKeyArmsItsMoveWhenItsOwnProbeIsFree) {
  for (const auto& key : key_cases) {
    SCOPED_TRACE(key.name);
    // With seven probes closed and one open, a key that looked at a neighbour's probe would be
    // refused. The open colour is 120 for the straight keys too, although the fresh pitch gives
    // those points 191.
    set_near_probes({side1, side1, side1, side1, side1, side1, side1, side1});
    *key.probe = diagonal_grass;
    // The key before this one left the phase at 2, in which direction keys are refused.
    move_phase = 1;
    move_direction = 0;
    run.host.press(scan_code(key.scan));
    handle_match_key();
    EXPECT_EQ(match_key, scan_code(key.scan));
    EXPECT_EQ(move_phase, 2);
    EXPECT_EQ(move_direction, key.direction);
  }
}

TEST_F(MatchKeys, ADirectionTowardsALineAWhiteLineOrTheSurroundIsRefused) {
  for (const float blocked : {side1, side2, white, surround, 40.0f, 0.0f, -1.0f}) {
    for (const auto& key : key_cases) {
      SCOPED_TRACE(std::string(key.name) + " against colour " + std::to_string(blocked));
      set_near_probes(fresh_point);
      *key.probe = blocked;
      // The phase is not reset between passes, because a refusal has to leave it at 1.
      run.host.press(scan_code(key.scan));
      handle_match_key();
      EXPECT_EQ(move_phase, 1);
      EXPECT_EQ(move_direction, 0);
    }
  }
  // The refused key is gone; a free direction afterwards works.
  run.host.press(scan_code(72));
  // Up is free here: the last pass closed only the down-left probe.
  handle_match_key();
  EXPECT_EQ(move_direction, 2);
}

TEST_F(MatchKeys, NoDirectionIsTakenWhileAMoveIsPending) {
  // During the computer's turn, and with a key already accepted.
  move_phase = 2;
  move_direction = 6;
  // Every probe is free, so only the pending phase can refuse these keys. They are still taken
  // from the queue, so none is left to act once the phase returns to 1.
  for (const auto& key : key_cases) {
    run.host.press(scan_code(key.scan));
    handle_match_key();
  }
  EXPECT_EQ(move_phase, 2);
  EXPECT_EQ(move_direction, 6);
  EXPECT_FALSE(run.host.take_key());
}

TEST_F(MatchKeys, OtherKeysAreReadAndDropped) {
  // The text "8" is a plain character without the leading zero byte of a scan code, so it must not
  // pass for a direction key.
  for (const std::string& key : {std::string("\r"), std::string("a"), std::string(" "), scan_code(59),
                                 scan_code(82), scan_code(83), std::string("8")}) {
    run.host.press(key);
    handle_match_key();
    EXPECT_EQ(match_key, key);
    EXPECT_EQ(move_phase, 1);
    EXPECT_EQ(move_direction, 0);
    EXPECT_EQ(match_next, MatchStep::frame);
  }
  EXPECT_FALSE(run.host.take_key());
}

TEST_F(MatchKeys, WithoutAKeyNothingHappens) {
  handle_match_key();
  EXPECT_EQ(match_key, "");
  EXPECT_EQ(move_phase, 1);
  EXPECT_EQ(match_next, MatchStep::frame);
}

TEST_F(MatchKeys, KeysAreReadOnePerStep) {
  run.host.press(scan_code(75));
  run.host.press(scan_code(77));
  handle_match_key();
  EXPECT_EQ(move_direction, 1);
  // No move is made in this test, so the phase is put back by hand; otherwise Right would be read
  // but refused and the direction would stay 1.
  move_phase = 1;  // the move has been made
  handle_match_key();
  EXPECT_EQ(move_direction, 3);
}

TEST_F(MatchKeys, EscLeavesFromEveryState) {
  for (const float phase : {1.0f, 2.0f}) {
    for (const float side : {0.0f, 1.0f, 2.0f}) {
      for (const float players : {0.0f, 1.0f}) {
        move_phase = phase;
        side_to_move = side;
        one_player = players;
        // Esc in the pass before left this at menu, which would satisfy the check below even if
        // the key did nothing.
        match_next = MatchStep::frame;
        run.host.press("\x1b");
        handle_match_key();
        EXPECT_EQ(match_next, MatchStep::menu);
        EXPECT_EQ(move_phase, phase);
      }
    }
  }
  set_near_probes({side1, side1, side1, side1, side1, side1, side1, side1});  // even when stuck
  match_next = MatchStep::frame;
  run.host.press("\x1b");
  handle_match_key();
  EXPECT_EQ(match_next, MatchStep::menu);
}

}  // namespace
