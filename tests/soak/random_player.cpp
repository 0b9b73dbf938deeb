#include "tests/soak/random_player.h"

#include <cmath>

#include "frontend/menu_state.h"
#include "game/running_screen.h"
#include "match/state.h"

namespace soak {

namespace {

const std::string enter = "\r", esc = "\x1b";

std::string extended(std::int64_t scan_code) { return {'\0', static_cast<char>(scan_code)}; }

const std::string up = extended(72), down = extended(80);
const std::string directions[] = {extended(75), extended(72), extended(77), extended(80),
                                  extended(71), extended(73), extended(81), extended(79)};

}  // namespace

RandomPlayer::RandomPlayer(Dice& dice, platform::HeadlessHost& host) : dice_(dice), host_(host) {
  const int match_counts[] = {1, 1, 1, 2, 2, 3};
  const double rates[] = {0.005, 0.03, 0.1, 0.3, 1, 3};
  const double floods[] = {0, 0, 0.05, 0.3};
  matches_left_ = dice_.pick(match_counts);
  match_rate_ = dice_.pick(rates);
  screen_rate_ = dice_.pick(rates);
  flood_chance_ = dice_.pick(floods);
}

void RandomPlayer::at_tick(std::int64_t tick) {
  const std::string now = running_screen;
  const bool first_tick = now != screen_;
  if (first_tick) begin_screen(now, tick);
  if (screen_ == "intro" || screen_ == "title" || screen_ == "full_time") {
    if (!enter_taken_) press_noise(screen_rate_, true);
    if (!enter_taken_ && tick >= enter_at_) enter_taken_ = press(enter);
  } else if (screen_ == "menu") {
    steer_menu(first_tick);
  } else if (screen_ == "match") {
    play_match(tick);
  }
}

void RandomPlayer::begin_screen(const std::string& screen, std::int64_t tick) {
  screen_ = screen;
  enter_taken_ = false;
  enter_at_ = tick + (screen == "full_time" ? dice_.below(40) : dice_.below(200));
  if (screen == "menu") {
    menu_choice_ = matches_left_ > 0 ? static_cast<int>(dice_.between(1, 2)) : 3;
    menu_key_sent_.reset();
  }
  if (screen == "match") {
    --matches_left_;
    esc_taken_ = false;
    esc_at_.reset();
    // Most matches are left early, some late; the rest run to full time.
    const double plan = dice_.unit();
    if (plan < 0.8)
      esc_at_ = tick + dice_.below(2000);
    else if (plan < 0.9)
      esc_at_ = tick + dice_.between(2000, 13000);
  }
}

bool RandomPlayer::press(const std::string& key) {
  ++keys_pressed;
  const bool taken = host_.press(key);
  if (!taken) ++keys_lost;
  return taken;
}

// Every key but Enter: the direction keys most, then any character code and
// any extended code.
std::string RandomPlayer::random_key(bool with_esc) {
  const std::int64_t kind = dice_.below(10);
  if (kind < 6) return dice_.pick(directions);
  if (kind < 8) return extended(dice_.below(256));
  for (;;) {
    const std::string key(1, static_cast<char>(dice_.between(1, 255)));
    if (key != enter && (with_esc || key != esc)) return key;
  }
}

// About `rate` keys a tick: the whole part always, the rest by chance.
void RandomPlayer::press_noise(double rate, bool with_esc) {
  const double whole = std::floor(rate);
  const int count = static_cast<int>(whole) + (dice_.chance(rate - whole) ? 1 : 0);
  for (int i = 0; i < count; ++i) press(random_key(with_esc));
}

// The menu takes one key a frame (a frame a tick) into menu_key. A steering
// key is sent only when the queue has run dry and the last one was read, so
// that nothing queued before it moves the cursor off the choice.
void RandomPlayer::steer_menu(bool first_tick) {
  if (menu_key_sent_ && menu_key == *menu_key_sent_) menu_key_sent_.reset();
  // At the menu's first tick menu_key still holds what an earlier visit read.
  if (!first_tick && !menu_key_sent_ && menu_key.empty()) {
    const std::string key = menu_item < menu_choice_ ? down : menu_item > menu_choice_ ? up : enter;
    if (press(key)) menu_key_sent_ = key;
  }
  // A little noise, never a key the menu acts on, nor an Esc that a match
  // chosen meanwhile would take.
  if (dice_.chance(0.1)) {
    const std::string key = random_key(false);
    if (key != up && key != down) press(key);
  }
}

void RandomPlayer::play_match(std::int64_t tick) {
  press_noise(match_rate_, false);
  const bool move_begins = move_step == 1 && last_move_step_ != 1;
  last_move_step_ = move_step;
  if (move_begins && dice_.chance(flood_chance_)) {
    const std::int64_t flood = dice_.between(10, 400);
    for (std::int64_t i = 0; i < flood; ++i) press(random_key(false));
  }
  if (esc_at_ && !esc_taken_ && tick >= *esc_at_) esc_taken_ = press(esc);
}

}  // namespace soak
