// The window's picture path: palette conversion, the crisp scale, finding the
// changed parts, and one menu tick (two 13 x 13 balls redrawn) end to end.
#include <SDL.h>
#include <benchmark/benchmark.h>

#include <random>

#include "platform/sdl/picture.h"

using namespace platform::sdl;

namespace {

// Seed 3 is fixed, so every run works on the same noise of pixels and colours. The constructor
// also fills rgb, which lets the scaling benchmarks read a converted frame without timing the
// conversion.
struct Pictures {
  Pictures() {
    std::mt19937 random(3);
    for (auto& pixel : pixels) pixel = static_cast<std::uint8_t>(random());
    for (auto& colour : colours) colour = static_cast<std::uint32_t>(random());
    convert_frame(pixels, colours, {0, 0, platform::screen_width, platform::screen_height}, rgb);
  }
  decltype(platform::Screen::pixels) pixels{};
  ColourTable colours{};
  RgbFrame rgb{};
};

// Paints a solid 13 x 13 square with no clipping: x and y must leave 13 columns and 13 rows inside
// the frame.
void draw_ball(decltype(platform::Screen::pixels)& pixels, int x, int y, std::uint8_t colour) {
  for (int row = y; row < y + 13; ++row)
    for (int column = x; column < x + 13; ++column) pixels[static_cast<std::size_t>(row) * platform::screen_width + column] = colour;
}

void BM_ConvertFrame(benchmark::State& state) {
  Pictures pictures;
  for (auto _ : state) {
    convert_frame(pictures.pixels, pictures.colours, {0, 0, platform::screen_width, platform::screen_height}, pictures.rgb);
    benchmark::DoNotOptimize(pictures.rgb.data());
  }
}
BENCHMARK(BM_ConvertFrame);

void BM_ScaleWholeFrame(benchmark::State& state) {
  const int width = static_cast<int>(state.range(0)), height = static_cast<int>(state.range(1));
  Pictures pictures;
  // Built before the loop, so its setup stays out of the timing.
  const Scaler scaler(width, height);
  std::vector<std::uint32_t> window(static_cast<std::size_t>(width) * height);
  for (auto _ : state) {
    scaler.scale(pictures.rgb, {0, 0, width, height}, window.data(), width);
    benchmark::DoNotOptimize(window.data());
  }
}
BENCHMARK(BM_ScaleWholeFrame)->Args({960, 720})->Args({1440, 1080})->Args({1600, 1200});

// SDL's own smooth stretch of the whole picture, for comparison: it cannot
// redraw a part alone with the same pixels, so it would redraw all every time.
void BM_SdlStretchWholeFrame(benchmark::State& state) {
  const int width = static_cast<int>(state.range(0)), height = static_cast<int>(state.range(1));
  Pictures pictures;
  // SDL borrows the memory of rgb here and copies nothing, so pictures must outlive source. The
  // pitch is in bytes, four a pixel.
  SDL_Surface* source = SDL_CreateRGBSurfaceWithFormatFrom(pictures.rgb.data(), platform::screen_width, platform::screen_height, 32,
                                                           platform::screen_width * 4, SDL_PIXELFORMAT_XRGB8888);
  SDL_Surface* target = SDL_CreateRGBSurfaceWithFormat(0, width, height, 32, SDL_PIXELFORMAT_XRGB8888);
  for (auto _ : state) {
    SDL_SoftStretchLinear(source, nullptr, target, nullptr);
    benchmark::DoNotOptimize(target->pixels);
  }
  SDL_FreeSurface(target);
  SDL_FreeSurface(source);
}
BENCHMARK(BM_SdlStretchWholeFrame)->Args({960, 720});

void BM_ChangedParts(benchmark::State& state) {
  Pictures pictures;
  auto after = pictures.pixels;
  draw_ball(after, 40, 60, 1);
  draw_ball(after, 250, 150, 2);
  for (auto _ : state) benchmark::DoNotOptimize(changed_parts(pictures.pixels, after));
}
BENCHMARK(BM_ChangedParts);

// What the window does for one tick of the menu in a 960 x 720 window.
void BM_MenuTick(benchmark::State& state) {
  Pictures pictures;
  const Scaler scaler(960, 720);
  std::vector<std::uint32_t> window(960 * 720);
  auto before = pictures.pixels, after = pictures.pixels;
  int x = 20;
  for (auto _ : state) {
    // Both old squares go to 0 before x moves, then the new ones are drawn. From x 21 to 22 the
    // first ball's columns 22 to 33 end as they were, so only column 21 (44 to 0) and column 34
    // (to 44) can differ.
    draw_ball(after, x, 60, 0);
    draw_ball(after, 300 - x, 150, 0);
    // Runs up to 280 and then back to 1, which keeps the second ball's left edge, 300 - x, between
    // 20 and 299.
    x = x % 280 + 1;
    draw_ball(after, x, 60, 44);
    draw_ball(after, 300 - x, 150, 53);
    for (const PixelRect& part : changed_parts(before, after)) {
      // The scaler reads rgb, so the part is converted first; area_part gives the window's
      // rectangle for it.
      convert_frame(after, pictures.colours, part, pictures.rgb);
      scaler.scale(pictures.rgb, scaler.area_part(part), window.data(), 960);
    }
    // Without this copy the next pass would compare against an older picture and find more than
    // one tick's change.
    before = after;
    benchmark::DoNotOptimize(window.data());
  }
}
BENCHMARK(BM_MenuTick);

}  // namespace
