// The floor under the window's figures: the least an SDL2 program here can
// cost while it waits as the game does. A window of the game's size, drawn
// once, that wakes at the game's 18.2 Hz and presents nothing. The window
// figures measure it beside the game, in the same X server at the same time.
//
//   turfwick-floor [WIDTH HEIGHT]    (960 x 720 by default; ends on a close or SIGTERM)
#include <SDL.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>

int main(int argc, char** argv) {
  const int width = argc > 2 ? std::atoi(argv[1]) : 960, height = argc > 2 ? std::atoi(argv[2]) : 720;
  SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");  // as the game draws: into the window's surface
  if (SDL_Init(SDL_INIT_VIDEO) != 0) {
    std::fprintf(stderr, "turfwick-floor: %s\n", SDL_GetError());
    return 1;
  }
  SDL_Window* window = SDL_CreateWindow("floor", SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, width, height, 0);
  SDL_Surface* surface = window ? SDL_GetWindowSurface(window) : nullptr;
  if (!surface) {
    std::fprintf(stderr, "turfwick-floor: %s\n", SDL_GetError());
    return 1;
  }
  SDL_FillRect(surface, nullptr, 0);
  SDL_UpdateWindowSurface(window);

  using clock = std::chrono::steady_clock;
  const auto tick = std::chrono::nanoseconds(65536LL * 1'000'000'000 / 1'193'182);
  auto next = clock::now() + tick;
  for (;;) {
    const auto left = std::chrono::ceil<std::chrono::milliseconds>(next - clock::now()).count();
    SDL_Event event;
    if (SDL_WaitEventTimeout(&event, left > 0 ? static_cast<int>(left) : 0) && event.type == SDL_QUIT) break;
    if (clock::now() >= next) next += tick;
  }
  SDL_DestroyWindow(window);
  SDL_Quit();
  return 0;
}
