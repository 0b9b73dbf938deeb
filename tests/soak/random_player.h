// A random person at the keyboard. Per run it picks how fast it types and how
// often it floods the keyboard while a move is drawn; it presses keys of every
// kind, and finds its way through the screens: Enter on the intro, the title
// and the full-time screen after a while, a choice in the menu (a match a few
// times, then QUIT), and in some matches Esc at a planned moment.
//
// Enter and Esc are only pressed on purpose, so that a match left without
// full time is one that was sent an Esc.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "platform/headless/headless_host.h"
#include "tests/soak/dice.h"

namespace soak {

class RandomPlayer {
 public:
  RandomPlayer(Dice& dice, platform::HeadlessHost& host);

  // Presses this tick's keys, as the screen now running calls for.
  void at_tick(std::int64_t tick);

  // Whether an Esc reached the key queue since the match began.
  bool esc_taken_by_queue() const { return esc_taken_; }

  std::int64_t keys_pressed = 0, keys_lost = 0;

 private:
  void begin_screen(const std::string& screen, std::int64_t tick);
  bool press(const std::string& key);
  void press_noise(double rate, bool with_esc);
  void steer_menu(bool first_tick);
  void play_match(std::int64_t tick);
  std::string random_key(bool with_esc);

  Dice& dice_;
  platform::HeadlessHost& host_;

  // Chosen once per run.
  int matches_left_;
  double match_rate_, screen_rate_, flood_chance_;

  std::string screen_ = "start";
  std::int64_t enter_at_ = 0;  // on the intro, the title and full time
  bool enter_taken_ = false;
  int menu_choice_ = 1;
  std::optional<std::string> menu_key_sent_;  // not yet read by the menu
  std::optional<std::int64_t> esc_at_;
  bool esc_taken_ = false;
  float last_move_step_ = 0;
};

}  // namespace soak
