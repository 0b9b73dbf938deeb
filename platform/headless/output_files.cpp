#include "platform/headless/output_files.h"

#include <png.h>

#include <csetjmp>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <unistd.h>

#include "platform/display_colour.h"
#include "platform/host.h"

namespace platform {

namespace {

[[noreturn]] void cannot_write(const std::string& path, const char* reason) {
  throw ProgramEnd{1, "cannot write " + path + ": " + reason};
}

void append_to_string(png_structp png, png_bytep data, png_size_t length) {
  auto* out = static_cast<std::string*>(png_get_io_ptr(png));
  out->append(reinterpret_cast<const char*>(data), length);
}

}  // namespace

void write_file(const std::string& path, const std::string& bytes) {
  const std::string temporary = path + ".part" + std::to_string(::getpid());
  std::FILE* file = std::fopen(temporary.c_str(), "wb");
  if (!file) cannot_write(path, std::strerror(errno));
  const bool written = std::fwrite(bytes.data(), 1, bytes.size(), file) == bytes.size();
  const int write_error = errno;
  const bool closed = std::fclose(file) == 0;
  if (!written || !closed) {
    const int error = !written ? write_error : errno;
    std::remove(temporary.c_str());
    cannot_write(path, std::strerror(error));
  }
  if (std::rename(temporary.c_str(), path.c_str()) != 0) {
    const int error = errno;
    std::remove(temporary.c_str());
    cannot_write(path, std::strerror(error));
  }
}

std::string screen_png(const Screen& screen) {
  std::string out;
  png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
  png_infop info = png ? png_create_info_struct(png) : nullptr;
  if (!info || setjmp(png_jmpbuf(png))) {
    png_destroy_write_struct(&png, &info);
    throw ProgramEnd{1, "cannot encode the screen as PNG"};
  }
  png_set_write_fn(png, &out, append_to_string, nullptr);
  png_set_IHDR(png, info, screen_width, screen_height, 8, PNG_COLOR_TYPE_PALETTE, PNG_INTERLACE_NONE,
               PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
  png_color colours[256];
  for (int i = 0; i < 256; ++i) {
    const Rgb6& entry = screen.palette[i];
    colours[i] = {displayed_component(entry.red), displayed_component(entry.green), displayed_component(entry.blue)};
  }
  png_set_PLTE(png, info, colours, 256);
  png_write_info(png, info);
  for (int y = 0; y < screen_height; ++y)
    png_write_row(png, const_cast<png_bytep>(&screen.pixels[static_cast<std::size_t>(y) * screen_width]));
  png_write_end(png, nullptr);
  png_destroy_write_struct(&png, &info);
  return out;
}

std::string palette_text(const Palette& palette) {
  std::string out;
  for (int i = 0; i < 256; ++i) {
    out += std::to_string(i) + ' ' + std::to_string(palette[i].red) + ' ' + std::to_string(palette[i].green) +
           ' ' + std::to_string(palette[i].blue) + '\n';
  }
  return out;
}

}  // namespace platform
