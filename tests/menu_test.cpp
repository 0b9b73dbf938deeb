// The menu: its picture, the bouncing balls, the cursor and the choice.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <functional>
#include <optional>
#include <string>

#include "frontend/menu.h"
#include "frontend/menu_state.h"
#include "frontend/palette_setup.h"
#include "match/state.h"
#include "platform/frame/frame_buffer.h"
#include "platform/host.h"
#include "platform/screen.h"
#include "tests/support.h"

namespace {

using Pixels = decltype(platform::Screen::pixels);

// These keys arrive as a zero byte followed by a scan code. The braces build a string of two
// characters; made from a plain literal, it would end at the zero byte and be empty.
const std::string up{'\0', 72};
const std::string down{'\0', 80};

// Runs the menu from its first step; on_tick sees every tick before the game
// does. Returns the exit status when the menu ended the program.
std::optional<int> run_menu_with(testing_support::VirtualRun& run, std::function<void(std::int64_t)> on_tick) {
  set_palette_colours();
  run.host.on_tick = std::move(on_tick);
  try {
    // The call lasts until on_tick has pressed Enter, so each test must do that at some tick. ONE
    // PLAYER and TWO PLAYERS return normally, while QUIT arrives as a thrown ProgramEnd.
    run_menu();
  } catch (const platform::ProgramEnd& end) {
    return end.status;
  }
  return std::nullopt;
}

int pixel(const Pixels& pixels, int x, int y) { return pixels[y * 320 + x]; }

// The ball image's pixels, after its 4-byte header.
int ball_pixel(int x, int y) {
  const auto* bytes = reinterpret_cast<const std::uint8_t*>(ball_image.data());
  // One byte per pixel, 13 to a row: pixel (2,6) is byte 4 + 6 * 13 + 2 = 84. The image holds the
  // ball only once the menu's first step has grabbed it, so read it from tick 1 on.
  return bytes[4 + y * 13 + x];
}

// Compares the whole 13 x 13 image with its margin, so a ball that is partly covered, or one pixel
// off, does not count as shown.
bool shows_ball_at(int left, int top) {
  for (int y = 0; y < 13; ++y)
    for (int x = 0; x < 13; ++x)
      if (read_pixel(left + x, top + y) != ball_pixel(x, y)) return false;
  return true;
}

// Both far edges belong to the rectangle. That is why contains and overlaps use <=, and why
// ball_at adds 12, not 13: a ball at (3,38) covers x 3..15 and y 38..50.
struct Rect {
  int left, top, right, bottom;
  bool contains(int x, int y) const { return x >= left && x <= right && y >= top && y <= bottom; }
  bool overlaps(const Rect& o) const { return left <= o.right && o.left <= right && top <= o.bottom && o.top <= bottom; }
};

Rect ball_at(int left, int top) { return {left, top, left + 12, top + 12}; }

// The cursor's neighbourhood at item 1, 2 or 3.
Pixels::value_type cursor_area(const Pixels& pixels, int item, int dx, int dy) {
  // The items lie 8 pixels apart, so the cursor is centred on (105,115), (105,123) or (105,131).
  // dx and dy count from that centre.
  return pixels[(107 + 8 * item + dy) * 320 + 105 + dx];
}

}  // namespace

TEST(Menu, FirstStepResetsTheScoresAndTheClockAndGrabsTheBall) {
  testing_support::VirtualRun run;
  side1_score = 3;
  side2_score = 5;
  match_minutes = 45;
  match_seconds = 16;
  menu_item = 3;
  run_menu_with(run, [&](std::int64_t tick) {
    // Tick 1 falls between the first step and the first frame: the resets and the grab are done,
    // but no ball has been put yet.
    if (tick != 1) return;
    EXPECT_EQ(side1_score, 0);
    EXPECT_EQ(side2_score, 0);
    EXPECT_EQ(match_minutes, 0);
    EXPECT_EQ(match_seconds, 0);
    EXPECT_EQ(menu_item, 1);
    const auto* header = reinterpret_cast<const std::uint8_t*>(ball_image.data());
    // The header is two 16-bit words, low byte first: the width in bits, 13 pixels * 8 = 104, and
    // then the height in rows.
    EXPECT_EQ(header[0] | header[1] << 8, 104);
    EXPECT_EQ(header[2] | header[3] << 8, 13);
    // The outer two rows and columns on every side are background. A ball moves two pixels per
    // frame, so the part of its old image that the new one leaves uncovered is plain 204 and no
    // trail remains.
    for (int i = 0; i < 13; ++i)
      for (int margin : {0, 1, 11, 12}) {
        EXPECT_EQ(ball_pixel(i, margin), 204);
        EXPECT_EQ(ball_pixel(margin, i), 204);
      }
    EXPECT_EQ(ball_pixel(2, 6), 15);  // the ball's white left edge at (4,43)
    // This is the square the image was grabbed from: image pixel (2,6) came from screen pixel
    // (4,43).
    for (int y = 37; y <= 49; ++y)
      for (int x = 2; x <= 14; ++x) EXPECT_EQ(read_pixel(x, y), 204) << "the drawn ball is not removed";
    EXPECT_EQ(read_pixel(105, 115), 7);  // the cursor on ONE PLAYER
    run.host.press("\r");
  });
}

TEST(Menu, FirstFramesPutBothBallsThenMoveThemTwoPixels) {
  testing_support::VirtualRun run;
  run_menu_with(run, [&](std::int64_t tick) {
    if (tick == 2) {
      EXPECT_TRUE(shows_ball_at(153, 52));
      EXPECT_TRUE(shows_ball_at(153, 169));
      // The offsets are already one step ahead of the screen. The frame put the ball at 37 + 15 =
      // 52 and then moved menu_ball_dy on to 17, the place for the next frame.
      EXPECT_EQ(menu_ball_dx, 2);
      EXPECT_EQ(menu_ball_dy, 17);
    }
    if (tick == 3) {
      EXPECT_TRUE(shows_ball_at(155, 54));
      EXPECT_TRUE(shows_ball_at(151, 167));
      run.host.press("\r");
    }
  });
  // Enter pressed during tick 3 is read by the next frame, which leaves before it waits for
  // another tick.
  EXPECT_EQ(run.host.ticks(), 3);
}

// What the last frame should show: both balls at their places and everything
// else as at entry, a ball covering only the box's two far corners.
testing::AssertionResult frame_as_expected(const Pixels& entry, int x, int y) {
  // The first ball starts at (153,52) and moves by two, so its x stays odd and its y even. A wrong
  // parity means that a bounce moved it by an odd amount.
  if (!(x % 2 == 1 && x >= 3 && x <= 303 && y % 2 == 0 && y >= 38 && y <= 184))
    return testing::AssertionFailure() << "first ball at (" << x << "," << y << ")";
  // The second ball is the first one mirrored through a fixed point: with the first at (155,54),
  // it is at (306 - 155, 221 - 54) = (151,167).
  const Rect first = ball_at(x, y), second = ball_at(306 - x, 221 - y);
  if (first.overlaps(second)) return testing::AssertionFailure() << "the balls touch";
  if (!shows_ball_at(first.left, first.top) || !shows_ball_at(second.left, second.top))
    return testing::AssertionFailure() << "a ball is not shown whole";
  const Rect box{83, 85, 236, 148};
  const Rect top_left_corner{83, 85, 85, 88}, bottom_right_corner{233, 145, 236, 148};
  // Every pixel of the screen is checked, so a leftover trail, or damage to the box after a ball
  // has passed its corner, shows up as a change from entry.
  for (int py = 0; py < 200; ++py)
    for (int px = 0; px < 320; ++px) {
      if (first.contains(px, py) || second.contains(px, py)) {
        if (box.contains(px, py) && !top_left_corner.contains(px, py) && !bottom_right_corner.contains(px, py))
          return testing::AssertionFailure() << "a ball covers the box at (" << px << "," << py << ")";
      } else if (read_pixel(px, py) != pixel(entry, px, py)) {
        return testing::AssertionFailure() << "(" << px << "," << py << ") changed";
      }
    }
  return testing::AssertionSuccess();
}

TEST(Menu, BallsBounceInsideTheFreeSpaceAndLeaveTheRestAsDrawn) {
  testing_support::VirtualRun run;
  Pixels entry{};
  float shown_dx = 0, shown_dy = 0;  // where the last frame put the first ball
  bool reached[4] = {};              // the left, right, top and bottom of the free space
  run_menu_with(run, [&](std::int64_t tick) {
    // The picture is kept at tick 1, when the drawn ball has been removed and no frame has put
    // one, so it is the bare background.
    if (tick == 1) entry = platform::screen.pixels;
    if (tick >= 2) {
      const int x = 153 + static_cast<int>(shown_dx), y = 37 + static_cast<int>(shown_dy);
      const auto frame = frame_as_expected(entry, x, y);
      EXPECT_TRUE(frame) << "frame " << tick - 1;
      // The first bad frame also presses Enter. Otherwise one fault would be reported again for
      // thousands of frames.
      if (!frame || tick == 4000) run.host.press("\r");
      reached[0] |= x == 3, reached[1] |= x == 303, reached[2] |= y == 38, reached[3] |= y == 184;
    }
    // Kept for the next tick: the frame in between shows these offsets and then advances the
    // variables, so at that tick they no longer match the screen.
    shown_dx = menu_ball_dx;
    shown_dy = menu_ball_dy;
  });
  // A ball that bounced early, in too small a space, would pass every check per frame. Only
  // reaching all four limits rules that out.
  EXPECT_TRUE(reached[0] && reached[1] && reached[2] && reached[3]);
}

TEST(Menu, UpAndDownMoveTheCursorOneKeyPerFrameAndStopAtTheEnds) {
  testing_support::VirtualRun run;
  Pixels entry{};
  // All pressed in one tick: Up on ONE PLAYER, three Downs (the last on QUIT), Up.
  const float expected_item[] = {1, 2, 3, 3, 2};
  run_menu_with(run, [&](std::int64_t tick) {
    if (tick == 1) {
      entry = platform::screen.pixels;
      // All five keys wait in the queue from tick 1, and each frame takes one. Tick 2 therefore
      // sees the result of the first Up, tick 3 that of the first Down.
      for (const std::string& key : {up, down, down, down, up}) run.host.press(key);
    }
    if (tick >= 2 && tick <= 6) {
      const float item = expected_item[tick - 2];
      EXPECT_EQ(menu_item, item) << "after frame " << tick - 1;
      for (int place = 1; place <= 3; ++place)
        for (int dy = -3; dy <= 3; ++dy)
          for (int dx = -4; dx <= 4; ++dx) {
            // The cursor must look exactly as it did on item 1 at entry, and the other two places
            // must be black, so an old cursor left behind fails too.
            const int expected = place == item ? cursor_area(entry, 1, dx, dy) : 0;
            EXPECT_EQ(cursor_area(platform::screen.pixels, place, dx, dy), expected)
                << "after frame " << tick - 1 << ", item " << place << " at (" << dx << "," << dy << ")";
          }
    }
    if (tick == 6) run.host.press("\r");
  });
}

TEST(Menu, EnterChoosesTheItemUnderTheCursor) {
  struct Choice {
    int downs;
    std::optional<int> exit_status;  // QUIT ends the program
    float one_player;
  };
  // one_player starts at -1, a value the menu does not choose, so the last row shows that QUIT
  // leaves it untouched.
  const Choice choices[] = {{0, std::nullopt, 1}, {1, std::nullopt, 0}, {2, 0, -1}};
  for (const Choice& choice : choices) {
    SCOPED_TRACE("item " + std::to_string(choice.downs + 1));
    testing_support::VirtualRun run;
    one_player = -1;
    const auto status = run_menu_with(run, [&](std::int64_t tick) {
      if (tick != 1) return;
      for (int i = 0; i < choice.downs; ++i) run.host.press(down);
      run.host.press("\r");
    });
    EXPECT_EQ(status, choice.exit_status);
    EXPECT_EQ(one_player, choice.one_player);
    // Each Down uses up a frame and its tick; the frame that reads Enter leaves without one. QUIT,
    // after two Downs, ends at tick 3.
    EXPECT_EQ(run.host.ticks(), 1 + choice.downs);
  }
}

TEST(Menu, OtherKeysAreDroppedOnePerFrame) {
  testing_support::VirtualRun run;
  run_menu_with(run, [&](std::int64_t tick) {
    if (tick == 1)
      for (const std::string& key : {std::string("x"), std::string{'\0', 75}, std::string("\x1b"), std::string("\r")})
        run.host.press(key);
  });
  // Three dropped keys cost three frames after tick 1. Esc is among them, so it does not leave the
  // menu.
  EXPECT_EQ(run.host.ticks(), 4);
  EXPECT_EQ(one_player, 1);
}

TEST(Menu, PictureAsDrawnAtEntry) {
  testing_support::VirtualRun run;
  set_palette_colours();
  // The stencil of the four texts, printed alone.
  set_text_colour(16);
  const struct {
    int row, column;
    const char* text;
  } texts[] = {{13, 19, "MENU       "}, {15, 16, "ONE PLAYER  "}, {16, 16, "TWO PLAYERS "}, {17, 16, "QUIT        "}};
  for (const auto& t : texts) {
    locate_cursor(t.row, t.column);
    print_text(t.text, true);
  }
  // Copied before run_menu draws over the screen; the text check at the end needs to know where
  // the bare font pixels were.
  const Pixels stencil = platform::screen.pixels;

  run_menu_with(run, [&](std::int64_t tick) {
    if (tick == 1) run.host.press("\r");
  });
  // The first frame only put the balls and strips back; compare away from them.
  const int rings[] = {203, 202, 201, 208, 209};
  // The five rings run inwards from the left, right and bottom edges of the box, one colour per
  // pixel.
  for (int k = 0; k < 5; ++k) {
    EXPECT_EQ(read_pixel(83 + k, 120), rings[k]);
    EXPECT_EQ(read_pixel(236 - k, 120), rings[k]);
    EXPECT_EQ(read_pixel(120, 148 - k), rings[k]);
  }
  EXPECT_EQ(read_pixel(90, 140), 0);
  EXPECT_EQ(read_pixel(0, 100), 44);
  EXPECT_EQ(read_pixel(319, 199), 44);
  EXPECT_EQ(read_pixel(1, 100), 210);
  EXPECT_EQ(read_pixel(160, 198), 210);
  EXPECT_EQ(read_pixel(20, 180), 204);
  EXPECT_EQ(read_pixel(317, 197), 204);

  // The title band: the leaning title in the green ramp, within x 77..234, y 8..22.
  int title_pixels = 0;
  // The scan goes on to y 34, though the title ends at 22, so that stray pixels below it are
  // caught.
  for (int y = 8; y <= 34; ++y)
    for (int x = 0; x < 320; ++x) {
      const int colour = read_pixel(x, y);
      if (colour == 0) continue;
      ++title_pixels;
      EXPECT_TRUE(colour >= 201 && colour <= 207 && x >= 77 && x <= 234 && y <= 22)
          << "(" << x << "," << y << ") is " << colour;
    }
  EXPECT_GT(title_pixels, 300);

  // The texts: a stencil pixel paints its left neighbour in its font row's
  // shade; a pixel no stencil pixel paints keeps its own stencil colour.
  for (int y = 96; y <= 134; ++y) {
    // Text rows are 8 pixels high, so y % 8 is the row within the letter. Rows 0 to 6 take shades
    // 23 to 29, and row 7 takes 22.
    const int font_row = y % 8;
    const int shade = font_row < 7 ? 23 + font_row : 22;
    for (int x = 119; x <= 205; ++x) {
      // With stencil pixels at x 130 and 131 only, 129 and 130 get the shade and 131 keeps 16. The
      // recolouring stops at x 205, so a stencil pixel at 206 would paint nothing.
      const bool painted = x + 1 <= 205 && pixel(stencil, x + 1, y) == 16;
      const int expected = painted ? shade : pixel(stencil, x, y);
      EXPECT_EQ(read_pixel(x, y), expected) << "(" << x << "," << y << ")";
    }
  }
}

TEST(Menu, EveryEntryStartsAfresh) {
  testing_support::VirtualRun run;
  run_menu_with(run, [&](std::int64_t tick) {
    if (tick == 1) {
      run.host.press(down);
      run.host.press("\r");
    }
  });
  ASSERT_EQ(one_player, 0);
  side1_score = 2;
  // The tick count runs on through both entries, so the second menu's first step is at start + 1,
  // not at tick 1.
  const auto start = run.host.ticks();
  run_menu_with(run, [&](std::int64_t tick) {
    if (tick == start + 1) {
      EXPECT_EQ(menu_item, 1);
      EXPECT_EQ(side1_score, 0);
      EXPECT_EQ(read_pixel(105, 115), 7);
      // The first entry left the cursor on TWO PLAYERS, so this place must have been cleared by
      // the redraw.
      EXPECT_EQ(read_pixel(105, 123), 0);
      run.host.press("\r");
    }
  });
  EXPECT_EQ(one_player, 1);
}
