// The frame loop: a match runs one tick at a time while the clock goes on,
// and nothing moves until the side to move has chosen a direction.
#include "match/frame.h"

#include "game/wait_for_enter.h"
#include "game/wait_tick.h"
#include "match/ball.h"
#include "match/clock.h"
#include "match/computer.h"
#include "match/full_time.h"
#include "match/goals.h"
#include "match/player_control.h"
#include "match/setup.h"
#include "match/sound_effects.h"
#include "match/state.h"
#include "platform/services.h"

namespace {

// At or past 90:08, not only exactly at it: a move can carry the clock to
// 90:08 and the next frame's own update past it.
bool full_time_reached() { return match_minutes > 90 || (match_minutes == 90 && match_seconds >= 8); }

// The full-time box and jingle; only Enter goes on, to the menu.
void end_at_full_time() {
  show_full_time();
  play_sound_effect(2);
  wait_for_enter();
  match_next = MatchStep::menu;
}

// The badge window shows the side to move; with no side to move (0 after a
// goal in the top goal) it keeps what it shows, and side_colour its value.
void show_side_to_move() {
  if (side_to_move == 1) {
    side_colour = 44;
    put_block(290, 89, side1_badge_image);
  }
  if (side_to_move == 2) {
    side_colour = 53;
    put_block(290, 89, side2_badge_image);
  }
}

}  // namespace

void match_frame() {
  show_clock();
  wait_tick();
  update_clock();
  if (full_time_reached()) {
    end_at_full_time();
    return;
  }
  show_side_to_move();
  take_ball_probes();
  check_stuck();
  if (match_next != MatchStep::frame) return;
  draw_ball();
  if (move_phase == 2) {
    if (one_player == 1 && side_to_move == 2) choose_computer_move();
    make_move();
    pass_turn_rule();
  }
  take_centre_probes();
  goal_tests();
  if (match_next != MatchStep::frame) return;
  // The computer's first move after it was drawn to kick off.
  if (one_player == 1 && turn_passed == 1 && side_to_move == 2) move_phase = 2;
  handle_match_key();
}

void play_match() {
  match_next = MatchStep::start_match;
  while (match_next != MatchStep::menu) {
    switch (match_next) {
      case MatchStep::start_match:
        start_match();
        break;
      case MatchStep::kick_off:
        kick_off();
        break;
      case MatchStep::frame:
        match_frame();
        break;
      case MatchStep::menu:
        break;
    }
  }
}
