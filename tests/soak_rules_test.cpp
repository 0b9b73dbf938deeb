// The soak's rules catch what they are meant to: each case breaks one thing
// in a kicked-off match and expects the rule that names it.
#include <gtest/gtest.h>

#include <functional>

#include "game/running_screen.h"
#include "tests/match_support.h"
#include "tests/soak/invariants.h"
#include "tests/support.h"

namespace {

// A two-player match at its first tick, reached through the screens before it.
class SoakRules : public testing::Test {
 public:
  void SetUp() override { reach_match(); }

  // Starts over with fresh rules and walks them through the screens in the order they accept, one
  // tick each, ending on the match's first tick. Every step must pass, so that a later complaint
  // comes from the fault a case puts in. A failed ASSERT here leaves only this helper, not the
  // test that called it.
  void reach_match() {
    rules = {};
    tick = 0;
    move_step = 0;
    match_support::chose_two_players();  // what the menu resets
    for (const char* name : {"intro", "title", "menu"}) {
      running_screen = name;
      ASSERT_EQ(rules.at_tick(tick++, false), std::nullopt) << name;
    }
    match_support::kicked_off_match();
    ASSERT_EQ(rules.at_tick(tick++, false), std::nullopt);
  }

  // Runs the clock on by one step a tick up to the given time.
  void clock_to(int minutes, int seconds) {
    while (match_minutes * 60 + match_seconds < minutes * 60 + seconds) {
      match_seconds += 8;
      // 56 + 8 passes 59 and becomes 0 of the next minute, so a minute takes eight steps and 90:08
      // is reached after 721 ticks, far sooner than a real match would get there.
      if (match_seconds > 59) {
        match_minutes += 1;
        match_seconds = 0;
      }
      ASSERT_EQ(rules.at_tick(tick++, false), std::nullopt);
    }
  }

  testing_support::VirtualRun run;
  soak::Invariants rules;
  std::int64_t tick = 0;
};

}  // namespace

TEST_F(SoakRules, NameWhatWasBroken) {
  // Each rule is a part of the expected message, not all of it. The stall case skips 40 ticks,
  // about 2.2 seconds at some 18.2 ticks a second, just over the two allowed.
  const struct {
    const char* what;
    std::function<void(SoakRules&)> fault;
    const char* rule;
  } cases[] = {
      {"ball between grid points", [](SoakRules&) { ball_dx = 5; }, "the ball is off the grid"},
      {"ball beside a goal", [](SoakRules&) { ball_dx = 30, ball_dy = -90; }, "the ball left the field"},
      {"a move one step short", [](SoakRules&) { move_step = 3, move_direction = 1, ball_dx = -1; }, "off the grid"},
      {"a line pixel inside a cell", [](SoakRules&) { set_pixel(105, 103, 44); }, "colour 44 off the grid at 105, 103"},
      {"two goals at once", [](SoakRules&) { side2_score = 2; }, "two goals between two ticks"},
      {"a score taken back", [](SoakRules& t) { side1_score = 1, t.rules.at_tick(t.tick++, false), side1_score = 0; },
       "a score fell"},
      {"the clock jumping", [](SoakRules&) { match_seconds = 16; }, "the clock went from 0:00 to 0:16"},
      {"the clock stalling", [](SoakRules& t) { t.tick += 40; }, "the clock stood at 0:00 for two seconds"},
      {"leaving without Esc", [](SoakRules&) { running_screen = "menu"; }, "went back to the menu without Esc"},
      {"full time too early", [](SoakRules&) { running_screen = "full_time"; }, "full time came at 0:00"},
      {"full time at 90:08 too soon after kick-off",
       [](SoakRules& t) { t.clock_to(90, 8), running_screen = "full_time"; }, "wall-clock seconds after kick-off"},
      {"no full time at 90:08",
       [](SoakRules& t) {
         t.clock_to(90, 8);
         // These results are dropped; only the check in the loop below, one tick later, is
         // examined, so the rule must still be reported then.
         for (int i = 0; i < 20; ++i) t.rules.at_tick(t.tick++, false);
       },
       "the match went on at 90:08"},
      {"a screen out of turn", [](SoakRules&) { running_screen = "title"; }, "the screen went from match to title"},
  };
  for (const auto& c : cases) {
    // SetUp has reached a match already, but each case leaves its fault in the shared variables
    // and in the rules' memory.
    reach_match();
    c.fault(*this);
    const auto broken = rules.at_tick(tick++, false);
    ASSERT_TRUE(broken.has_value()) << c.what;
    EXPECT_NE(broken->find(c.rule), std::string::npos) << c.what << ": " << *broken;
  }
}

// The counterpart of the case that leaves without Esc: the same change of screen passes once the
// flag is true.
TEST_F(SoakRules, AnEscLetsTheMatchGoBackToTheMenu) {
  running_screen = "menu";
  // The menu has rules of its own, no scores and the clock at 0:00, which would otherwise be open
  // to complaint here.
  match_minutes = match_seconds = side1_score = side2_score = 0;
  EXPECT_EQ(rules.at_tick(tick++, true), std::nullopt);
}
