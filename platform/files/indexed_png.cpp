/*
 * Encodes a frame as a PNG in memory: libpng hands its output piece by piece to append_to_string,
 * which adds it to the string that indexed_png returns. The calls follow libpng's order: output
 * function, header, palette, rows, end.
 */
#include "platform/files/indexed_png.h"

#include <png.h>

#include <csetjmp>

#include "platform/frame/display_colour.h"

namespace platform {

namespace {

void append_to_string(png_structp png, png_bytep data, png_size_t length) {
  auto* out = static_cast<std::string*>(png_get_io_ptr(png));
  out->append(reinterpret_cast<const char*>(data), length);
}

}  // namespace

std::optional<std::string> indexed_png(const decltype(Screen::pixels)& pixels, const Palette& palette) {
  std::string out;
  png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
  png_infop info = png ? png_create_info_struct(png) : nullptr;
  // libpng reports an error by jumping back here, where setjmp then returns non-zero; failing to
  // create either struct takes the same way out.
  if (!info || setjmp(png_jmpbuf(png))) {
    png_destroy_write_struct(&png, &info);
    return std::nullopt;
  }
  png_set_write_fn(png, &out, append_to_string, nullptr);
  png_set_IHDR(png, info, screen_width, screen_height, 8, PNG_COLOR_TYPE_PALETTE, PNG_INTERLACE_NONE,
               PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
  png_color colours[256];
  for (int i = 0; i < 256; ++i) {
    const Rgb6& entry = palette[i];
    // A component of 32 becomes (32 * 255 + 31) / 63 = 130, and 63 becomes 255.
    colours[i] = {displayed_component(entry.red), displayed_component(entry.green), displayed_component(entry.blue)};
  }
  png_set_PLTE(png, info, colours, 256);
  png_write_info(png, info);
  for (int y = 0; y < screen_height; ++y)
    png_write_row(png, const_cast<png_bytep>(&pixels[static_cast<std::size_t>(y) * screen_width]));
  png_write_end(png, nullptr);
  png_destroy_write_struct(&png, &info);
  return out;
}

}  // namespace platform
