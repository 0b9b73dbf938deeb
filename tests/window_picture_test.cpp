// The window's picture: the letterboxed 4:3 area, the crisp scale and the
// redrawing of changed parts only.
#include <gtest/gtest.h>

#include <random>

#include "platform/frame/display_colour.h"
#include "platform/sdl/picture.h"
#include "platform/sdl/window.h"

using namespace platform::sdl;

namespace {

// A frame of random colours through a table of distinct colours.
struct TestFrame {
  // The generator has a fixed seed, so every TestFrame holds the same picture and a failure can be
  // repeated.
  TestFrame() {
    std::mt19937 random(7);
    for (auto& pixel : pixels) pixel = static_cast<std::uint8_t>(random());
    // The top byte is set to 0xff in each entry, so the entries differ only in the three bytes
    // below it.
    for (std::size_t i = 0; i < colours.size(); ++i) colours[i] = static_cast<std::uint32_t>(random()) | 0xff000000u;
  }
  decltype(platform::Screen::pixels) pixels{};
  ColourTable colours{};
};

// Draws the whole window into a new buffer. The last argument of scale is the length of a buffer
// row in pixels, here the window's width because the buffer holds nothing else.
std::vector<std::uint32_t> scaled(const Scaler& scaler, const RgbFrame& rgb, int width, int height) {
  std::vector<std::uint32_t> out(static_cast<std::size_t>(width) * height);
  scaler.scale(rgb, {0, 0, width, height}, out.data(), width);
  return out;
}

}  // namespace

// A component from 0 to 63 is stretched to 0 to 255 and rounded: 62 * 255 / 63 is 250.95 and shows
// as 251. Multiplying by 4 would stop at 252 and never reach full brightness.
TEST(WindowPicture, SixBitComponentsShowAsTheNearestEightBitValue) {
  const int cases[][2] = {{0, 0}, {1, 4}, {21, 85}, {31, 125}, {32, 130}, {42, 170}, {62, 251}, {63, 255}};
  for (const auto& c : cases) EXPECT_EQ(platform::displayed_component(c[0]), c[1]) << c[0];
}

TEST(WindowPicture, DefaultWindowIsTheLargestMultipleOf320By240ThatFits) {
  // Each case is a desktop's width and height, then the scale. The tighter side decides: 1920 /
  // 320 is 6 but 1080 / 240 is 4.5, so the scale is 4. A desktop too small for even one 320 by 240
  // picture still gets 1.
  const int cases[][3] = {{1024, 768, 3}, {1024, 738, 3}, {1920, 1080, 4}, {1280, 1024, 4},
                          {800, 600, 2},  {2560, 1440, 6}, {300, 200, 1}};
  for (const auto& c : cases) EXPECT_EQ(default_window_scale(c[0], c[1]), c[2]) << c[0] << "x" << c[1];
}

// On a desktop of 320 by 200 the height limits the width to 200 * 4 / 3 = 266, and the height then
// follows from that rounded width: 266 * 3 / 4 = 199. The smallest size is 160 by 120 unless the
// desktop itself has no room for that.
TEST(WindowPicture, AScreenSmallerThan320By240GetsTheLargest4To3WindowThatFits) {
  const struct {
    int scale, desktop_width, desktop_height;
    WindowSize window, smallest;
  } cases[] = {
      {3, 1024, 768, {960, 720}, {160, 120}},
      {1, 320, 240, {320, 240}, {160, 120}},
      {1, 320, 200, {266, 199}, {160, 120}},
      {1, 300, 200, {266, 199}, {160, 120}},
      {1, 240, 320, {240, 180}, {160, 120}},
      {1, 100, 80, {100, 75}, {100, 75}},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(window_size(c.scale, c.desktop_width, c.desktop_height), c.window) << c.desktop_width;
    EXPECT_EQ(smallest_window_size(c.desktop_width, c.desktop_height), c.smallest) << c.desktop_width;
  }
}

// The space left over is halved and rounded down: 1366 - 1024 = 342 puts the picture at x = 171.
// In a window 321 wide the one spare column stays on the right, and the picture starts at 0.
TEST(WindowPicture, PictureAreaIsTheLargestCentred4To3Rectangle) {
  const struct {
    int width, height;
    PixelRect area;
  } cases[] = {
      {960, 720, {0, 0, 960, 720}},     {1024, 768, {0, 0, 1024, 768}}, {1920, 1080, {240, 0, 1440, 1080}},
      {1366, 768, {171, 0, 1024, 768}}, {800, 800, {0, 100, 800, 600}}, {321, 240, {0, 0, 320, 240}},
      {320, 241, {0, 0, 320, 240}},     {1001, 700, {34, 0, 933, 700}},
  };
  for (const auto& c : cases) EXPECT_EQ(picture_area(c.width, c.height), c.area) << c.width << "x" << c.height;
}

TEST(WindowPicture, WholeMultiplesArePureNearestNeighbour) {
  for (const auto& [source, output] : {std::pair{320, 320}, {320, 960}, {200, 600}, {200, 1200}}) {
    const auto taps = axis_taps(source, output);
    ASSERT_EQ(taps.size(), static_cast<std::size_t>(output));
    // A tap names two source pixels and the weight of the second in 256ths. At a whole multiple
    // both are the same pixel and the weight is 0: from 320 to 960, window pixel 5 shows source
    // pixel 5 * 320 / 960 = 1.
    for (int i = 0; i < output; ++i) EXPECT_EQ(taps[i], (Tap{i * source / output, i * source / output, 0})) << i;
  }
}

TEST(WindowPicture, RowsAt720BlendOnlyOneWindowRowBetweenTwoPixels) {
  // 200 rows in 720: 4 times pre-scaled to 800, then 800 -> 720.
  const auto taps = axis_taps(200, 720);
  EXPECT_EQ(taps[0], (Tap{0, 0, 0}));
  EXPECT_EQ(taps[2], (Tap{0, 0, 0}));
  // The centre of window row 3 lies at 3.5 * 800 / 720 - 0.5 = 3.39 among the 800 rows, between
  // rows 3 and 4. These come from source rows 0 and 1, so row 1 weighs 0.39 * 256, rounded to 100.
  // The centre of window row 2 lies between rows 2 and 3, which both come from source row 0, so
  // nothing is blended there.
  EXPECT_EQ(taps[3], (Tap{0, 1, 100}));
  EXPECT_EQ(taps[4], (Tap{1, 1, 0}));
  EXPECT_EQ(taps[719], (Tap{199, 199, 0}));
}

TEST(WindowPicture, EveryScaleKeepsPixelsSharp) {
  // At any size the window pixels step through the source in order, blend
  // only neighbours, and blend each pair of neighbours in one window pixel at
  // most. From twice the size on, every source pixel also shows unblended.
  for (const auto& [source, output] :
       {std::pair{320, 333}, {320, 640}, {320, 1024}, {320, 1440}, {200, 240}, {200, 400}, {200, 768}, {200, 1080}}) {
    const auto taps = axis_taps(source, output);
    // Counts for each source pixel s how many window pixels blend it with s + 1, and how many show
    // it alone.
    std::vector<int> blends(static_cast<std::size_t>(source)), unblended(static_cast<std::size_t>(source));
    for (int i = 0; i < output; ++i) {
      const Tap& tap = taps[i];
      EXPECT_TRUE(tap.weight == 0 ? tap.second == tap.first : tap.second == tap.first + 1) << output << " at " << i;
      // A weight of 256 would be the second pixel alone, which has to be given as an unblended tap
      // of that pixel.
      EXPECT_TRUE(tap.weight >= 0 && tap.weight < 256);
      if (i > 0) {
        EXPECT_GE(tap.first, taps[i - 1].first);
      }
      ++(tap.weight ? blends : unblended)[static_cast<std::size_t>(tap.first)];
    }
    for (int s = 0; s < source; ++s) {
      EXPECT_LE(blends[s], 1) << output << " between " << s << " and " << s + 1;
      // Below twice the size there may be too few window pixels to show every source pixel
      // unblended, so this is not asked there.
      if (output >= 2 * source) {
        EXPECT_GE(unblended[s], 1) << output << " at " << s;
      }
    }
    // The first and last window pixels must reach the edges of the source, or a row or column of
    // the picture would be lost.
    EXPECT_EQ(taps.front().first, 0);
    EXPECT_EQ(taps.back().second, source - 1);
  }
}

TEST(WindowPicture, ABlendedRowMixesItsTwoRowsChannelByChannel) {
  decltype(platform::Screen::pixels) pixels{};
  // The pixels are stored row by row, 320 to a row, so row 1 starts at index 320.
  std::fill_n(pixels.begin() + 320, 320, 1);  // row 1 in colour 1, row 0 in colour 0
  const ColourTable colours = {0x00102030u, 0x00f0e0d0u};
  RgbFrame rgb{};
  convert_frame(pixels, colours, {0, 0, 320, 200}, rgb);
  const Scaler scaler(960, 720);
  const auto out = scaled(scaler, rgb, 960, 720);
  // The weights add up to 256, and the 128 rounds to nearest before the shift. For the highest
  // channel this is (16 * 156 + 240 * 100 + 128) >> 8 = 104.
  auto mix = [](int a, int b) { return (a * 156 + b * 100 + 128) >> 8; };  // row 3 weighs row 1 at 100/256
  const std::uint32_t expected = static_cast<std::uint32_t>(mix(0x10, 0xf0) << 16 | mix(0x20, 0xe0) << 8 | mix(0x30, 0xd0));
  // Window rows 2, 3 and 4 are the last pure row of source row 0, the blended row and the first
  // pure row of source row 1. Column 5 stands for any other, as each source row has a single
  // colour.
  EXPECT_EQ(out[2 * 960 + 5], 0x00102030u);
  EXPECT_EQ(out[3 * 960 + 5], expected);
  EXPECT_EQ(out[4 * 960 + 5], 0x00f0e0d0u);
}

TEST(WindowPicture, ChangedPartsAreTilesJoinedWhereTheyTouch) {
  decltype(platform::Screen::pixels) before{}, after{};
  EXPECT_TRUE(changed_parts(before, after).empty());

  // Tiles are 16 wide and 8 high. The pixel at x = 17, y = 9 lies in the tile that starts at (16,
  // 8), and the whole tile is reported as x, y, width and height.
  after[9 * 320 + 17] = 1;
  EXPECT_EQ(changed_parts(before, after), (std::vector<PixelRect>{{16, 8, 16, 8}}));

  after[190 * 320 + 300] = 1;  // far away: a second part
  EXPECT_EQ(changed_parts(before, after), (std::vector<PixelRect>{{16, 8, 16, 8}, {288, 184, 16, 8}}));

  decltype(platform::Screen::pixels) column{};
  // The changes at x = 40 and x = 50 lie in neighbouring tiles, 32 to 47 and 48 to 63, and rows 20
  // to 59 touch the tiles from 16 to 63. All of them join into one part of 32 by 48.
  for (int y = 20; y < 60; ++y) column[y * 320 + 40] = column[y * 320 + 50] = 3;
  EXPECT_EQ(changed_parts(before, column), (std::vector<PixelRect>{{32, 16, 32, 48}}));

  decltype(platform::Screen::pixels) all;
  all.fill(5);
  EXPECT_EQ(changed_parts(before, all), (std::vector<PixelRect>{{0, 0, 320, 200}}));
}

TEST(WindowPicture, RedrawingChangedPartsGivesTheWholeRedraw) {
  // The sizes include ones that are no whole multiple of the source. There window pixels at the
  // edge of a part blend in a source pixel from outside it, which is where a partial redraw would
  // leave seams.
  for (const auto& [width, height] : {std::pair{960, 720}, {1440, 1080}, {333, 250}, {1024, 768}}) {
    TestFrame frame;
    RgbFrame rgb{};
    convert_frame(frame.pixels, frame.colours, {0, 0, 320, 200}, rgb);
    const Scaler scaler(width, height);
    auto window = scaled(scaler, rgb, width, height);

    auto changed = frame.pixels;
    // The 13 by 13 square crosses the tile borders at x = 112 and y = 56, so more than one tile
    // has to be redrawn for it.
    for (int y = 50; y < 63; ++y)
      for (int x = 101; x < 114; ++x) changed[y * 320 + x] ^= 0x55;  // a ball in the middle
    changed[0] ^= 1;                                                 // and a corner
    changed[199 * 320 + 319] ^= 1;
    for (const PixelRect& part : changed_parts(frame.pixels, changed)) {
      // The part must be converted before it is scaled, because scale reads its colours from rgb.
      // The rest of rgb keeps the earlier frame, which supplies the unchanged neighbours for
      // blending at the edges.
      convert_frame(changed, frame.colours, part, rgb);
      scaler.scale(rgb, scaler.area_part(part), window.data(), width);
    }

    RgbFrame full{};
    convert_frame(changed, frame.colours, {0, 0, 320, 200}, full);
    // The buffers must agree exactly, pixel for pixel: one that was missed still shows the old
    // frame and makes them differ.
    EXPECT_EQ(window, scaled(scaler, full, width, height)) << width << "x" << height;
  }
}
