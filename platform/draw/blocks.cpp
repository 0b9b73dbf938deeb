// Block images: screen rectangles copied to and from a caller's array as a
// header (width x 8, height; 16-bit little-endian words) and the pixels row
// by row.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <span>

#include "platform/draw/pixels.h"
#include "platform/pacing.h"
#include "platform/screen.h"

namespace {

constexpr std::size_t header_bytes = 4;

// Low byte first whatever the host's own byte order, so the header layout is fixed; 216 is stored
// as D8 00. The value must fit 16 bits, as higher bits are lost.
void put_word(std::span<std::byte> bytes, std::size_t at, unsigned value) {
  bytes[at] = static_cast<std::byte>(value & 0xFF);
  bytes[at + 1] = static_cast<std::byte>(value >> 8);
}

unsigned word_at(std::span<const std::byte> bytes, std::size_t at) {
  return std::to_integer<unsigned>(bytes[at]) | std::to_integer<unsigned>(bytes[at + 1]) << 8;
}

}  // namespace

// The corners may come in any order and both belong to the block: (290, 89) to (316, 111) is 27 x
// 23 pixels, which needs 4 + 621 = 625 bytes. The array's size is compared in bytes, not in
// elements, so 202 32-bit words (808 bytes) are enough.
void grab_block(Whole x1, Whole y1, Whole x2, Whole y2, BlockArray destination) {
  platform::count_call();
  if (!platform::on_screen(x1.value(), y1.value()) || !platform::on_screen(x2.value(), y2.value()))
    platform::stop("Illegal function call");
  const int left = std::min(x1.value(), x2.value()), right = std::max(x1.value(), x2.value());
  const int top = std::min(y1.value(), y2.value()), bottom = std::max(y1.value(), y2.value());
  const auto width = static_cast<std::size_t>(right - left + 1), height = static_cast<std::size_t>(bottom - top + 1);
  const auto bytes = std::as_writable_bytes(destination);
  if (bytes.size() < header_bytes + width * height) platform::stop("Illegal function call");
  // The header holds the width in bits at 8 per pixel, so 27 pixels are stored as 216; put_block
  // divides by 8 to get them back.
  put_word(bytes, 0, static_cast<unsigned>(width * 8));
  put_word(bytes, 2, static_cast<unsigned>(height));
  auto out = bytes.begin() + header_bytes;
  for (int y = top; y <= bottom; ++y) {
    const auto* row = &platform::pixel_at(left, y);
    out = std::transform(row, row + width, out, [](std::uint8_t colour) { return std::byte{colour}; });
  }
}

// x and y place the block's top-left corner. The copy is opaque: pixels of colour 0 overwrite the
// screen too. The size comes from the array's own header, so the array must have been filled by
// grab_block or laid out the same way.
void put_block(Whole x, Whole y, ConstBlockArray source) {
  platform::count_call();
  const auto bytes = std::as_bytes(source);
  if (!platform::on_screen(x.value(), y.value()) || bytes.size() < header_bytes)
    platform::stop("Illegal function call");
  const std::size_t width = word_at(bytes, 0) / 8, height = word_at(bytes, 2);
  // The image must lie wholly on the screen and wholly inside the array.
  if (x.value() + width > platform::screen_width || y.value() + height > platform::screen_height ||
      bytes.size() < header_bytes + width * height)
    platform::stop("Illegal function call");
  // Rows are packed without padding, so each one starts exactly width bytes after the last.
  auto in = bytes.begin() + header_bytes;
  for (std::size_t row = 0; row < height; ++row, in += static_cast<std::ptrdiff_t>(width))
    platform::copy_pixels(&platform::pixel_at(x.value(), y.value() + static_cast<int>(row)), &*in, width);
}
