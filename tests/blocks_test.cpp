// Block images: grab a rectangle into a caller's array and put it back.
#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <cstddef>
#include <span>

#include "platform/frame/frame_buffer.h"
#include "platform/screen.h"
#include "tests/drawing_support.h"
#include "tests/support.h"

using testing_support::stop_message;
using testing_support::VirtualRun;

namespace {

// A picture with a different colour at every pixel of the area.
void draw_pattern() {
  // Neighbours differ by 7 across and 13 down, modulo 256, so a copy shifted by one pixel would
  // not match.
  for (int y = 30; y < 60; ++y)
    for (int x = 0; x < 20; ++x) set_pixel(x, y, (x * 7 + y * 13) % 256);
}

int byte_at(const std::array<std::int32_t, 44>& image, std::size_t at) {
  // Offsets count through the array's memory, four bytes to an element: byte 173 is the second
  // byte of element 43.
  return std::to_integer<int>(std::as_bytes(std::span(image))[at]);
}

}  // namespace

TEST(Blocks, GrabWritesTheHeaderAndThePixelsRowByRow) {
  VirtualRun run;
  draw_pattern();
  std::array<std::int32_t, 44> image{};  // (4 + 13 * 13) / 4 rounded up
  // The image ends at byte 172, so the last element holds one image byte and three spare ones.
  // Setting all its bits first shows whether the grab writes beyond the end.
  image.back() = -1;
  // The corners are given bottom-right first; the image must still begin at (2, 37).
  grab_block(14, 49, 2, 37, image);
  // The header is two 16-bit values, low byte first: the width in bits, 13 * 8 = 104, then the
  // height in rows.
  EXPECT_EQ(byte_at(image, 0) | byte_at(image, 1) << 8, 104);
  EXPECT_EQ(byte_at(image, 2) | byte_at(image, 3) << 8, 13);
  for (int row = 0; row < 13; ++row)
    for (int column = 0; column < 13; ++column)
      ASSERT_EQ(byte_at(image, 4 + 13 * row + column), read_pixel(2 + column, 37 + row)) << column << "," << row;
  EXPECT_EQ(byte_at(image, 173), 0xFF);  // past the image: left alone
}

TEST(Blocks, PutBackWhereItCameFromLeavesTheScreenUnchanged) {
  VirtualRun run;
  draw_pattern();
  std::array<std::int32_t, 44> image{};
  grab_block(2, 37, 14, 49, image);
  const auto before = platform::screen.pixels;
  put_block(2, 37, image);
  EXPECT_EQ(platform::screen.pixels, before);
}

TEST(Blocks, PutReplacesEveryPixelIncludingColour0) {
  VirtualRun run;
  // Eight bytes: just the 4-byte header and 2 * 2 pixels.
  std::array<std::int32_t, 2> image{};
  set_pixel(0, 0, 5);
  grab_block(0, 0, 1, 1, image);  // 5, 0 / 0, 0
  // The box is a pixel wider and taller than the block, so (102, 102) shows that nothing outside
  // the block changes.
  fill_box(100, 100, 102, 102, 9);
  put_block(100, 100, image);
  EXPECT_EQ(read_pixel(100, 100), 5);
  EXPECT_EQ(read_pixel(101, 100), 0);
  EXPECT_EQ(read_pixel(100, 101), 0);
  EXPECT_EQ(read_pixel(101, 101), 0);
  EXPECT_EQ(read_pixel(102, 102), 9);
  put_block(318, 198, image);  // the bottom-right corner is still on the screen
  EXPECT_EQ(read_pixel(318, 198), 5);
}

TEST(Blocks, MisusesStop) {
  VirtualRun run;
  std::array<std::int32_t, 44> image{};
  // The image needs 173 bytes and 43 elements hold 172.
  EXPECT_EQ(stop_message([&] { grab_block(2, 37, 14, 49, std::span(image).first(43)); }), "Illegal function call");
  EXPECT_EQ(stop_message([&] { grab_block(2, 37, 14, 49, std::span(image).subspan(1)); }), "Illegal function call");
  EXPECT_EQ(stop_message([&] { grab_block(-1, 37, 14, 49, image); }), "Illegal function call");
  EXPECT_EQ(stop_message([&] { grab_block(2, 37, 14, 200, image); }), "Illegal function call");
  grab_block(2, 37, 14, 49, image);
  const auto before = platform::screen.pixels;
  // A block 13 pixels wide and high reaches x = 320 from 308 and y = 200 from 188, one past the
  // edge each time; 307 and 187 are the last places that fit.
  EXPECT_EQ(stop_message([&] { put_block(308, 10, image); }), "Illegal function call");
  EXPECT_EQ(stop_message([&] { put_block(10, 188, image); }), "Illegal function call");
  EXPECT_EQ(stop_message([&] { put_block(-1, 10, image); }), "Illegal function call");
  // The array must hold what its header announces: 40 elements are 160 bytes of the 173, and an
  // empty array lacks even the header.
  EXPECT_EQ(stop_message([&] { put_block(10, 10, std::span(image).first(40)); }), "Illegal function call");
  EXPECT_EQ(stop_message([&] { put_block(10, 10, std::span(image).first(0)); }), "Illegal function call");
  // A refused put must stop before it draws its first pixel.
  EXPECT_EQ(platform::screen.pixels, before);
  EXPECT_EQ(stop_message([&] { put_block(307, 187, image); }), "");
}
