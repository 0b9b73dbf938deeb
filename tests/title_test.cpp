// The title lettering: its 136 ticks, its shades, and Enter after a character.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "frontend/palette_setup.h"
#include "frontend/title.h"
#include "platform/frame/frame_buffer.h"
#include "platform/screen.h"
#include "tests/support.h"

namespace {

using Pixels = decltype(platform::Screen::pixels);

struct TitleRun {
  Pixels picture{};
  std::int64_t returned_at = 0;
};

// Shows the title from a black screen with the given presses at their ticks.
TitleRun run_title(const std::vector<std::pair<std::int64_t, std::string>>& presses) {
  testing_support::VirtualRun run;
  set_palette_colours();
  run.host.on_tick = [&](std::int64_t tick) {
    for (const auto& [at, key] : presses)
      if (at == tick) run.host.press(key);
  };
  show_title();
  return {platform::screen.pixels, run.host.ticks()};
}

const TitleRun& complete_title() {
  static const TitleRun complete = run_title({{400, "\r"}});
  return complete;
}

int pixel(const Pixels& pixels, int x, int y) { return pixels[y * 320 + x]; }

// True when every pixel of the lettering band with x in [left, right] is the
// same in both pictures.
bool same_lettering(const Pixels& a, const Pixels& b, int left, int right) {
  for (int y = 80; y <= 109; ++y)
    for (int x = left; x <= right; ++x)
      if (pixel(a, x, y) != pixel(b, x, y)) return false;
  return true;
}

}  // namespace

TEST(Title, LettersFor136TicksThenWaitsForEnter) {
  EXPECT_EQ(complete_title().returned_at, 400);
  // Enter during the last character takes effect after its seventh row.
  const TitleRun entered_late = run_title({{130, "\r"}});
  EXPECT_EQ(entered_late.returned_at, 136);
  EXPECT_TRUE(entered_late.picture == complete_title().picture);
}

TEST(Title, EnterDuringTheFifthCharacterEndsAfterIt) {
  // Characters 1 to 4 take ticks 11..38, the fifth 39..45.
  const TitleRun entered = run_title({{40, "\r"}});
  EXPECT_EQ(entered.returned_at, 45);
  EXPECT_TRUE(same_lettering(entered.picture, complete_title().picture, 0, 80));
  Pixels blank{};
  EXPECT_TRUE(same_lettering(entered.picture, blank, 83, 319)) << "the sixth character was drawn";
  for (int y = 0; y < 8; ++y)
    for (int x = 40; x < 160; ++x) ASSERT_EQ(pixel(entered.picture, x, y), 0) << "stencil beyond KORVA";
}

TEST(Title, KeysBeforeEnterAreTakenOnePerCharacter) {
  // After the fifth character (tick 45) 'a', after the sixth (52) 'b', after
  // the seventh, a blank passed without a tick, the Enter.
  const TitleRun entered = run_title({{40, "a"}, {40, "b"}, {40, "\r"}});
  EXPECT_EQ(entered.returned_at, 52);
}

TEST(Title, EachFontRowHasItsShadeInEveryLetter) {
  const Pixels& picture = complete_title().picture;
  int lit = 0;
  for (int y = 0; y <= 6; ++y) {
    for (int x = 0; x < 160; ++x) {
      if (pixel(picture, x, y) != 16) continue;  // the black stencil is still there
      ++lit;
      EXPECT_EQ(pixel(picture, 2 * x + 1, 4 * y + 80), 201 + y) << "stencil pixel (" << x << "," << y << ")";
    }
  }
  EXPECT_GT(lit, 200);
  for (int y = 80; y <= 109; ++y)
    for (int x = 0; x < 320; ++x) {
      const int colour = pixel(picture, x, y);
      EXPECT_TRUE(colour == 0 || (colour >= 201 && colour <= 207)) << "(" << x << "," << y << ") is " << colour;
    }
  for (int y = 8; y < 200; ++y) {
    if (y >= 80 && y <= 109) continue;
    for (int x = 0; x < 320; ++x) ASSERT_EQ(pixel(picture, x, y), 0) << "(" << x << "," << y << ")";
  }
}
