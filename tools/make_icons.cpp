// Cuts the game's icon out of a screen that the runner drew and scales it to
// each size of the desktop's icon theme:
//
//   make_icons SCREEN.png X Y SIDE OUTDIR NAME SIZE...
//
// writes OUTDIR/hicolor/NxN/apps/NAME.png for every size N and
// OUTDIR/window_icon.cpp, the square itself as the window's icon
// (platform/sdl/window_icon.h).
// Each icon pixel is the exact area average of the screen pixels under it, so
// a whole-numbered scale keeps the game's pixels crisp.
#include <png.h>

#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <stdexcept>
#include <string>
#include <vector>

namespace {

struct Image {
  int side = 0;  // square
  std::vector<std::uint8_t> rgb;
};

Image cut_square(const std::string& path, int x, int y, int side) {
  png_image image{};
  image.version = PNG_IMAGE_VERSION;
  if (!png_image_begin_read_from_file(&image, path.c_str())) throw std::runtime_error(path + ": " + image.message);
  image.format = PNG_FORMAT_RGB;
  std::vector<std::uint8_t> screen(PNG_IMAGE_SIZE(image));
  if (!png_image_finish_read(&image, nullptr, screen.data(), 0, nullptr))
    throw std::runtime_error(path + ": " + image.message);
  const int width = static_cast<int>(image.width);
  if (x < 0 || y < 0 || side < 1 || x + side > width || y + side > static_cast<int>(image.height))
    throw std::runtime_error("the square lies outside the screen");
  Image cut{side, {}};
  for (int row = y; row < y + side; ++row) {
    const auto start = screen.begin() + (static_cast<std::ptrdiff_t>(row) * width + x) * 3;
    cut.rgb.insert(cut.rgb.end(), start, start + side * 3);
  }
  return cut;
}

// How much of source pixel i (of `from` pixels) lies under target pixel t (of
// `to`), in units of 1/(from * to) of the whole side.
long overlap(int i, int t, int from, int to) {
  const long begin = std::max(static_cast<long>(i) * to, static_cast<long>(t) * from);
  const long end = std::min(static_cast<long>(i + 1) * to, static_cast<long>(t + 1) * from);
  return std::max(0L, end - begin);
}

Image scaled(const Image& source, int side) {
  const int from = source.side;
  Image out{side, std::vector<std::uint8_t>(static_cast<std::size_t>(side) * side * 3)};
  const long whole = static_cast<long>(from) * from;  // the weights of one target pixel add up to this
  for (int ty = 0; ty < side; ++ty) {
    for (int tx = 0; tx < side; ++tx) {
      long sum[3] = {0, 0, 0};
      for (int sy = ty * from / side; sy < from && sy <= (ty + 1) * from / side; ++sy) {
        const long height = overlap(sy, ty, from, side);
        for (int sx = tx * from / side; sx < from && sx <= (tx + 1) * from / side; ++sx) {
          const long weight = height * overlap(sx, tx, from, side);
          const std::uint8_t* pixel = &source.rgb[(static_cast<std::size_t>(sy) * from + sx) * 3];
          for (int c = 0; c < 3; ++c) sum[c] += weight * pixel[c];
        }
      }
      std::uint8_t* target = &out.rgb[(static_cast<std::size_t>(ty) * side + tx) * 3];
      for (int c = 0; c < 3; ++c) target[c] = static_cast<std::uint8_t>((sum[c] + whole / 2) / whole);
    }
  }
  return out;
}

void write_png(const Image& icon, const std::filesystem::path& path) {
  std::filesystem::create_directories(path.parent_path());
  png_image image{};
  image.version = PNG_IMAGE_VERSION;
  image.width = static_cast<png_uint_32>(icon.side);
  image.height = static_cast<png_uint_32>(icon.side);
  image.format = PNG_FORMAT_RGB;
  if (!png_image_write_to_file(&image, path.c_str(), 0, icon.rgb.data(), 0, nullptr))
    throw std::runtime_error(path.string() + ": " + image.message);
}

// The pixels as 32-bit ARGB words, opaque, row by row.
void write_window_icon(const Image& icon, const std::filesystem::path& path) {
  std::ofstream out(path);
  out << "// Made by tools/make_icons.cpp from the game's own screen; do not edit.\n"
         "#include \"platform/sdl/window_icon.h\"\n\n"
         "namespace {\n\nconstexpr std::uint32_t pixels[] = {";
  for (std::size_t i = 0; i < icon.rgb.size(); i += 3) {
    char word[16];
    std::snprintf(word, sizeof word, "0xff%02x%02x%02x,", icon.rgb[i], icon.rgb[i + 1], icon.rgb[i + 2]);
    out << (i % (8 * 3) == 0 ? "\n   " : "") << ' ' << word;
  }
  out << "\n};\n\n}  // namespace\n\n"
         "const platform::sdl::WindowIcon platform::sdl::window_icon{"
      << icon.side << ", pixels};\n";
  if (!out.flush()) throw std::runtime_error("cannot write " + path.string());
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 8) {
    std::cerr << "usage: make_icons SCREEN.png X Y SIDE OUTDIR NAME SIZE...\n";
    return 2;
  }
  try {
    const Image square = cut_square(argv[1], std::stoi(argv[2]), std::stoi(argv[3]), std::stoi(argv[4]));
    const std::filesystem::path out = argv[5];
    for (int i = 7; i < argc; ++i) {
      const int size = std::stoi(argv[i]);
      if (size < 1) throw std::runtime_error(std::string("no icon can be ") + argv[i] + " pixels");
      const std::string folder = std::to_string(size) + "x" + std::to_string(size);
      write_png(scaled(square, size), out / "hicolor" / folder / "apps" / (std::string(argv[6]) + ".png"));
    }
    write_window_icon(square, out / "window_icon.cpp");
  } catch (const std::exception& error) {
    std::cerr << "make_icons: " << error.what() << "\n";
    return 1;
  }
  return 0;
}
