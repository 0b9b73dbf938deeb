// The drawing and text services on random arguments: each call draws inside
// the frame buffer or stops with one of the services' messages. A write past
// the pixels would land in the palette, the cursor or the text colour behind
// them, which are checked after every call; AddressSanitizer guards the rest
// (the screen's neighbours and the block images' arrays).
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "platform/frame/frame_buffer.h"
#include "platform/screen.h"
#include "tests/fuzz/fuzz_support.h"

namespace {

// Reads the input as a stream of calls; past its end every value is 0.
class Arguments {
 public:
  Arguments(const std::uint8_t* data, std::size_t size) : data_(data), size_(size) {}

  bool done() const { return at_ >= size_; }
  std::uint8_t byte() { return at_ < size_ ? data_[at_++] : 0; }
  int small(int below) { return byte() % below; }

  // Mostly on or near the screen, sometimes anywhere in 16 bits.
  int coordinate() {
    const int kind = small(4);
    if (kind == 0) return static_cast<std::int16_t>(byte() | byte() << 8);
    return static_cast<int>(byte() | (byte() & 1) << 8) - 64;
  }
  int colour() { return small(16) == 0 ? static_cast<std::int16_t>(byte() | byte() << 8) : byte(); }
  float real() {
    float value;
    const std::uint32_t bits = byte() | byte() << 8 | byte() << 16 | static_cast<std::uint32_t>(byte()) << 24;
    std::memcpy(&value, &bits, sizeof value);
    return small(2) ? value : static_cast<float>(static_cast<std::int8_t>(bits)) / 4;
  }
  std::string text() {
    std::string out(small(48), ' ');
    for (char& c : out) c = static_cast<char>(byte());
    return out;
  }

 private:
  const std::uint8_t* data_;
  std::size_t size_, at_ = 0;
};

// A block image's array: grabbed into, or made up, of any length.
std::vector<std::int32_t> block;

constexpr int calls = 17, palette_call = 15;

void call_one(int call, Arguments& a) {
  switch (call) {
    case 0:
      set_pixel(a.coordinate(), a.coordinate(), a.colour());
      break;
    case 1: {
      const int x = a.coordinate(), y = a.coordinate();
      const int read = read_pixel(x, y);
      const bool on = x >= 0 && x < platform::screen_width && y >= 0 && y < platform::screen_height;
      if (read != (on ? platform::screen.pixels[static_cast<std::size_t>(y * platform::screen_width + x)] : -1)) fuzz_support::fault();
      break;
    }
    case 2:
      draw_line(a.coordinate(), a.coordinate(), a.coordinate(), a.coordinate(), a.colour());
      break;
    case 3:
      draw_box(a.coordinate(), a.coordinate(), a.coordinate(), a.coordinate(), a.colour());
      break;
    case 4:
      fill_box(a.coordinate(), a.coordinate(), a.coordinate(), a.coordinate(), a.colour());
      break;
    case 5:
      draw_circle(a.coordinate(), a.coordinate(), a.real(), a.colour());
      break;
    case 6:
      draw_circle(a.coordinate(), a.coordinate(), a.real(), a.colour(), a.real());
      break;
    case 7:
      flood_fill(a.coordinate(), a.coordinate(), a.colour());
      break;
    case 8:
      flood_fill(a.coordinate(), a.coordinate(), a.colour(), a.colour());
      break;
    case 9:
      block.resize(a.small(2) ? a.byte() : a.byte() * 64);
      grab_block(a.coordinate(), a.coordinate(), a.coordinate(), a.coordinate(), block);
      break;
    case 10:
      if (a.small(4) == 0) {  // a made-up image
        block.resize(a.byte());
        for (auto& element : block) element = static_cast<std::int32_t>(a.byte() | a.byte() << 8 | a.byte() << 16);
      }
      put_block(a.coordinate(), a.coordinate(), block);
      break;
    case 11:
      locate_cursor(a.small(30) - 2, a.small(46) - 2);
      break;
    case 12:
      set_text_colour(a.colour());
      break;
    case 13:
      print_text(a.text(), a.small(2));
      break;
    case 14:
      print_number(a.real(), a.small(2));
      break;
    case palette_call:
      set_palette_entry(a.colour(), static_cast<double>(a.real()) * (a.small(2) ? 1 : 65536));
      break;
    case 16:
      clear_screen();
      break;
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  fuzz_support::VirtualClock clock;
  set_screen_mode();
  block.assign(16'002, 0);  // as big as a whole screen's image; each input starts alike
  Arguments arguments(data, size);
  while (!arguments.done()) {
    const platform::Palette palette = platform::screen.palette;
    const int call = arguments.small(calls);
    try {
      call_one(call, arguments);
    } catch (const platform::ProgramEnd& end) {
      fuzz_support::expect_service_stop(end);
    }
    // Only set_palette_entry changes the palette; the cursor stays on the grid
    // (column 41 right after a character in column 40).
    if (call != palette_call && platform::screen.palette != palette) fuzz_support::fault();
    if (platform::screen.cursor.row < 1 || platform::screen.cursor.row > 25 || platform::screen.cursor.column < 1 || platform::screen.cursor.column > 41)
      fuzz_support::fault();
    if (platform::screen.text_colour < 0 || platform::screen.text_colour > 255) fuzz_support::fault();
  }
  return 0;
}
