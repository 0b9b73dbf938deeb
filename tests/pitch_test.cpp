// The match screen's fixed picture: the colours the moves read back.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <initializer_list>
#include <utility>
#include <vector>

#include "match/pitch.h"
#include "platform/services.h"
#include "tests/match_support.h"
#include "tests/support.h"

using match_support::area;
using testing_support::VirtualRun;

namespace {

// The near probes around a point, in the game's order: left, up-left, up,
// up-right, right, down-right, down, down-left.
std::array<int, 8> near_probes(int x, int y) {
  return {read_pixel(x - 2, y),     read_pixel(x - 2, y - 2), read_pixel(x, y - 2), read_pixel(x + 2, y - 2),
          read_pixel(x + 2, y),     read_pixel(x + 2, y + 2), read_pixel(x, y + 2), read_pixel(x - 2, y + 2)};
}

int probe_sum(int x, int y) {
  int sum = 0;
  for (int colour : near_probes(x, y)) sum += colour;
  return sum;
}

// Colours given as runs of (count, colour).
std::vector<int> runs(std::initializer_list<std::pair<int, int>> counted) {
  std::vector<int> colours;
  for (const auto& [count, colour] : counted) colours.insert(colours.end(), count, colour);
  return colours;
}

std::vector<int> row(int y, int x1, int x2) {
  std::vector<int> colours;
  for (int x = x1; x <= x2; ++x) colours.push_back(read_pixel(x, y));
  return colours;
}

class Pitch : public testing::Test {
 protected:
  void SetUp() override { draw_pitch(); }
  VirtualRun run;
};

TEST_F(Pitch, EveryFreshInteriorPointAndTheOpenGoalMouthsSum1244) {
  for (int y = 30; y <= 170; y += 10)
    for (int x = 20; x <= 180; x += 10) {
      EXPECT_EQ(near_probes(x, y), (std::array{191, 120, 191, 120, 191, 120, 191, 120})) << x << "," << y;
      EXPECT_EQ(probe_sum(x, y), 1244) << x << "," << y;
    }
  for (int y : {20, 180})
    for (int x : {90, 100, 110}) EXPECT_EQ(probe_sum(x, y), 1244) << x << "," << y;
}

TEST_F(Pitch, ProbesOnTheBordersAndAtThePosts) {
  struct Case {
    int x, y;
    std::array<int, 8> probes;
  };
  const Case cases[] = {
      {10, 100, {2, 2, 15, 120, 191, 120, 15, 2}},      // left touchline
      {190, 100, {191, 120, 15, 2, 2, 2, 15, 120}},     // right touchline
      {50, 20, {15, 2, 2, 2, 15, 120, 191, 120}},       // top goal line
      {50, 180, {15, 120, 191, 120, 15, 2, 2, 2}},      // bottom goal line
      {10, 20, {2, 2, 2, 2, 15, 120, 15, 2}},           // field corner
      {190, 180, {15, 120, 15, 2, 2, 2, 2, 2}},         // field corner
      {80, 20, {15, 2, 15, 120, 191, 120, 191, 120}},   // top goal posts
      {120, 20, {191, 120, 15, 2, 15, 120, 191, 120}},
      {80, 180, {15, 120, 191, 120, 191, 120, 15, 2}},  // bottom goal posts
      {120, 180, {191, 120, 191, 120, 15, 2, 15, 120}},
      {100, 10, {15, 44, 44, 44, 15, 120, 191, 120}},   // top goal's back line, banner above
      {100, 190, {15, 120, 191, 120, 15, 53, 53, 53}},  // bottom goal's back line
  };
  for (const auto& c : cases) EXPECT_EQ(near_probes(c.x, c.y), c.probes) << c.x << "," << c.y;
}

TEST_F(Pitch, FarProbesMeetTheSurroundOnlyFromTheOuterColumns) {
  for (int y = 20; y <= 180; y += 10)
    for (int x = 10; x <= 190; x += 10) {
      EXPECT_EQ(read_pixel(x - 12, y) == 2, x == 20) << x << "," << y;
      EXPECT_EQ(read_pixel(x + 12, y) == 2, x == 180) << x << "," << y;
    }
}

TEST_F(Pitch, CellRingsAroundAGroundCentre) {
  // The cell between the grid points (100, 100) and (110, 110).
  EXPECT_EQ(row(105, 100, 110), (std::vector{191, 202, 120, 203, 203, 203, 203, 203, 120, 202, 191}));
  EXPECT_EQ(row(101, 100, 110), (std::vector{191, 202, 202, 202, 202, 202, 202, 202, 202, 202, 191}));
  EXPECT_EQ(row(102, 100, 110), (std::vector{191, 202, 120, 120, 120, 120, 120, 120, 120, 202, 191}));
  // A goal cell, and the surround between the goal box and the outer border.
  EXPECT_EQ(row(15, 80, 90), (std::vector{15, 202, 120, 203, 203, 203, 203, 203, 120, 202, 191}));
  EXPECT_EQ(row(15, 74, 79), (std::vector{2, 2, 2, 2, 2, 2}));
}

TEST_F(Pitch, BannersBehindTheGoals) {
  const std::vector<int> stripes{205, 204, 203, 202, 201, 208};
  const std::vector<int> stripes_back(stripes.rbegin(), stripes.rend());
  auto banner_row = [&](std::vector<int> middle) {
    std::vector<int> colours = stripes;
    colours.insert(colours.end(), middle.begin(), middle.end());
    colours.insert(colours.end(), stripes_back.begin(), stripes_back.end());
    return colours;
  };
  auto centre_row = [&](int outer, int ring, int centre) {
    std::vector<int> middle{0, outer, ring};
    middle.insert(middle.end(), 33, centre);  // x 84..116
    middle.insert(middle.end(), {ring, outer, 0});
    return banner_row(middle);
  };
  const auto black_row = banner_row(std::vector<int>(39, 0));

  EXPECT_EQ(row(6, 75, 125), black_row);
  EXPECT_EQ(row(7, 75, 125), centre_row(102, 101, 44));
  EXPECT_EQ(row(8, 75, 125), centre_row(102, 101, 44));
  EXPECT_EQ(row(9, 75, 125), black_row);
  EXPECT_EQ(row(191, 75, 125), black_row);
  EXPECT_EQ(row(192, 75, 125), centre_row(126, 54, 53));
  EXPECT_EQ(row(193, 75, 125), centre_row(126, 54, 53));
  EXPECT_EQ(row(194, 75, 125), black_row);
  EXPECT_EQ(read_pixel(74, 7), 2);
  EXPECT_EQ(read_pixel(126, 192), 2);
}

TEST_F(Pitch, BevelledFrameAroundThePitch) {
  EXPECT_EQ(row(1, 0, 4), (std::vector{0, 28, 28, 28, 28}));
  EXPECT_EQ(row(100, 0, 6), (std::vector{0, 28, 25, 22, 0, 15, 2}));
  EXPECT_EQ(row(100, 194, 199), (std::vector{2, 15, 0, 28, 25, 22}));
  EXPECT_EQ(row(197, 3, 6), (std::vector{28, 28, 28, 28}));
  EXPECT_EQ(row(199, 0, 3), (std::vector{0, 22, 22, 22}));
  EXPECT_EQ(read_pixel(1, 198), 28);
  EXPECT_EQ(read_pixel(199, 199), 22);
}

TEST_F(Pitch, ConnectorsAndTheirJoints) {
  EXPECT_EQ(row(29, 199, 252), runs({{53, 28}, {1, 0}}));
  // From the frame's column 197 to the lower bar's outer line at x = 251.
  EXPECT_EQ(row(173, 197, 252), runs({{1, 28}, {53, 25}, {1, 22}, {1, 0}}));
  // Across the upper bar at y = 45 and the lower at y = 160.
  EXPECT_EQ(row(45, 248, 252), (std::vector{0, 28, 25, 22, 0}));
  EXPECT_EQ(row(160, 248, 252), (std::vector{0, 28, 25, 22, 0}));
  EXPECT_EQ(read_pixel(250, 59), 25);
  EXPECT_EQ(read_pixel(250, 142), 25);
}

TEST_F(Pitch, StudPlateAndDisplayStrip) {
  // The first studs of the first row: lit top-left, shaded bottom-right.
  EXPECT_EQ(row(64, 213, 220), (std::vector{0, 103, 104, 0, 103, 104, 0, 103}));
  EXPECT_EQ(row(65, 213, 220), (std::vector{0, 104, 105, 0, 104, 105, 0, 104}));
  EXPECT_EQ(row(66, 213, 220), (std::vector<int>(8, 0)));
  // The last stud of the last row.
  EXPECT_EQ(row(136, 282, 287), (std::vector{0, 103, 104, 0, 0, 28}));
  EXPECT_EQ(row(137, 282, 287), (std::vector{0, 104, 105, 0, 0, 28}));
  // The strip's bevels, from the plate down into the strip and out again.
  std::vector<int> column;
  for (int y = 88; y <= 113; ++y) column.push_back(read_pixel(250, y));
  EXPECT_EQ(column, runs({{1, 103}, {1, 104}, {2, 0}, {1, 28}, {1, 25}, {1, 22}, {12, 0}, {1, 28}, {1, 25}, {1, 22},
                          {2, 0}, {1, 103}, {1, 104}}));
  EXPECT_EQ(row(93, 209, 213), (std::vector{28, 25, 25, 25, 25}));
  EXPECT_EQ(area(213, 95, 285, 106), std::vector<int>(73 * 12, 0));
}

TEST_F(Pitch, BadgeWindowIsEmptyInsideItsFrame) {
  EXPECT_EQ(area(290, 89, 316, 111), std::vector<int>(27 * 23, 0));
  // The panel frame's right edge at x = 289 borders the window.
  EXPECT_EQ(row(100, 286, 319), runs({{1, 0}, {1, 28}, {1, 25}, {1, 22}, {27, 0}, {1, 28}, {1, 25}, {1, 22}}));
}

TEST_F(Pitch, RedrawnPanelCoversScoresAndClockExactly) {
  const auto fresh = area(209, 59, 319, 142);
  for (int y = 64; y <= 136; y += 3)
    for (int x = 214; x <= 283; x += 3) fill_box(x, y, x + 1, y + 1, 40);  // every stud lit
  fill_box(213, 95, 285, 106, 31);                                         // clock digits
  redraw_panel();  // its frames alone would leave the connector joints 28 and 22
  EXPECT_EQ(area(209, 59, 319, 142), fresh);
}

TEST(Badges, SideOneLiesInsideTheWindowWithABlackMargin) {
  VirtualRun run;
  draw_side1_badge();
  int left = 320, right = -1, top = 200, bottom = -1;
  for (int y = 0; y < 200; ++y)
    for (int x = 0; x < 320; ++x)
      if (read_pixel(x, y) != 0) {
        left = std::min(left, x);
        right = std::max(right, x);
        top = std::min(top, y);
        bottom = std::max(bottom, y);
      }
  // Radius 9 across; the default-aspect ring of radius 8 reaches 7 up and down.
  EXPECT_EQ(left, 294);
  EXPECT_EQ(right, 312);
  EXPECT_EQ(top, 93);
  EXPECT_EQ(bottom, 107);
  EXPECT_EQ(read_pixel(294, 100), 102);
  EXPECT_EQ(read_pixel(303, 93), 101);
  EXPECT_EQ(read_pixel(303, 100), 44);
  EXPECT_EQ(read_pixel(296, 100), 44);
}

TEST(Badges, SideTwoCoversSideOneCompletely) {
  VirtualRun run;
  draw_side2_badge();
  const auto alone = area(290, 89, 316, 111);
  clear_screen();
  draw_side1_badge();
  draw_side2_badge();
  EXPECT_EQ(area(290, 89, 316, 111), alone);
  EXPECT_EQ(read_pixel(294, 100), 126);
  EXPECT_EQ(read_pixel(303, 93), 54);
  EXPECT_EQ(read_pixel(303, 100), 53);
}

}  // namespace
