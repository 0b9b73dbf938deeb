#include <benchmark/benchmark.h>

#include "platform/frame/frame_buffer.h"
#include "platform/screen.h"

// The lettering and the collision probes read thousands of pixels a screen.
static void BM_ReadPixel(benchmark::State& state) {
  set_screen_mode();
  int x = 0;
  for (auto _ : state) {
    benchmark::DoNotOptimize(read_pixel(x, 100));
    x = (x + 1) % platform::screen_width;
  }
}
BENCHMARK(BM_ReadPixel);

static void BM_FloodFillWholeScreen(benchmark::State& state) {
  set_screen_mode();
  int colour = 1;
  for (auto _ : state) {
    flood_fill(160, 100, colour);
    colour = colour % 255 + 1;
  }
  state.SetItemsProcessed(state.iterations() * platform::screen_width * platform::screen_height);
}
BENCHMARK(BM_FloodFillWholeScreen);

// A long diagonal that is cut at two edges of the screen.
static void BM_DrawLine(benchmark::State& state) {
  set_screen_mode();
  for (auto _ : state) draw_line(-40, 10, 360, 190, 9);
}
BENCHMARK(BM_DrawLine);
