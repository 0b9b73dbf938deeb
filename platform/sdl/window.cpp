#include "platform/sdl/window.h"

#include <algorithm>
#include <string>

#include "platform/display_colour.h"
#include "platform/sdl/command_line.h"
#include "platform/sdl/window_icon.h"

namespace platform::sdl {

namespace {

constexpr PixelRect whole_frame{0, 0, screen_width, screen_height};

// Pixels of this format are four bytes, each channel one of them, which the
// scaler blends byte by byte whatever their order.
bool scaler_can_draw_into(const SDL_PixelFormat& format) {
  return format.BytesPerPixel == 4 && format.Rloss == 0 && format.Gloss == 0 && format.Bloss == 0 &&
         format.Rshift % 8 == 0 && format.Gshift % 8 == 0 && format.Bshift % 8 == 0;
}

SDL_Rect to_sdl(const PixelRect& rect) { return {rect.x, rect.y, rect.width, rect.height}; }

void show_icon(SDL_Window* window) {
  // SDL copies the pixels; it only reads them through a non-const pointer.
  SDL_Surface* icon = SDL_CreateRGBSurfaceWithFormatFrom(const_cast<std::uint32_t*>(window_icon.pixels),
                                                         window_icon.side, window_icon.side, 32,
                                                         window_icon.side * 4, SDL_PIXELFORMAT_ARGB8888);
  if (!icon) return;  // a window without its icon is still the game
  SDL_SetWindowIcon(window, icon);
  SDL_FreeSurface(icon);
}

}  // namespace

int default_window_scale(int desktop_width, int desktop_height) {
  return std::max(1, std::min(desktop_width / 320, desktop_height / 240));
}

Window::Window(const char* title, std::optional<int> asked_scale, bool fullscreen) {
  // Without this SDL would draw the window's pixels through an OpenGL renderer.
  SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
  SDL_Rect desktop{0, 0, 320, 240};
  if (SDL_GetDisplayUsableBounds(0, &desktop) != 0) SDL_GetDisplayBounds(0, &desktop);
  const int scale = std::min(asked_scale.value_or(largest_scale), default_window_scale(desktop.w, desktop.h));
  window_ = SDL_CreateWindow(title, SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, 320 * scale, 240 * scale,
                             SDL_WINDOW_RESIZABLE | (fullscreen ? SDL_WINDOW_FULLSCREEN_DESKTOP : 0));
  if (!window_) throw WindowError(std::string("cannot open a window: ") + SDL_GetError());
  SDL_SetWindowMinimumSize(window_, 320, 240);
  show_icon(window_);
  if (!attach_surface()) {
    const std::string reason = SDL_GetError();
    SDL_DestroyWindow(window_);
    throw WindowError("cannot draw into the window: " + reason);
  }
  redraw_all();
}

Window::~Window() {
  if (staging_) SDL_FreeSurface(staging_);
  SDL_DestroyWindow(window_);
}

bool Window::attach_surface() {
  if (staging_) SDL_FreeSurface(staging_);
  staging_ = nullptr;
  surface_ = SDL_GetWindowSurface(window_);
  if (!surface_) return false;
  if (!scaler_can_draw_into(*surface_->format)) {
    staging_ = SDL_CreateRGBSurfaceWithFormat(0, surface_->w, surface_->h, 32, SDL_PIXELFORMAT_XRGB8888);
    if (!staging_) {
      surface_ = nullptr;
      return false;
    }
  }
  area_ = picture_area(surface_->w, surface_->h);
  scaler_.emplace(area_.width, area_.height);
  colours_ = colour_table(shown_.palette);
  convert_frame(shown_.pixels, colours_, whole_frame, rgb_);
  return true;
}

ColourTable Window::colour_table(const Palette& palette) const {
  const SDL_PixelFormat* format = (staging_ ? staging_ : surface_)->format;
  ColourTable colours;
  for (std::size_t i = 0; i < colours.size(); ++i) {
    const Rgb6& entry = palette[i];
    colours[i] = SDL_MapRGB(format, displayed_component(entry.red), displayed_component(entry.green),
                            displayed_component(entry.blue));
  }
  return colours;
}

void Window::show(const Frame& frame) {
  if (!surface_) {
    shown_ = frame;  // drawn whole once the window has pixels again
    return;
  }
  std::vector<PixelRect> parts;
  const ColourTable colours = colour_table(frame.palette);
  if (colours != colours_) {
    // A palette change recolours every pixel that holds the entry.
    colours_ = colours;
    parts = {whole_frame};
  } else {
    parts = changed_parts(shown_.pixels, frame.pixels);
  }
  shown_ = frame;
  if (parts.empty()) return;
  for (const PixelRect& part : parts) convert_frame(shown_.pixels, colours_, part, rgb_);
  if (minimised_) {
    stale_ = true;
    return;
  }
  const std::vector<SDL_Rect> rects = draw(parts);
  SDL_UpdateWindowSurfaceRects(window_, rects.data(), static_cast<int>(rects.size()));
}

std::vector<SDL_Rect> Window::draw(const std::vector<PixelRect>& parts) {
  SDL_Surface* target = staging_ ? staging_ : surface_;
  std::vector<SDL_Rect> rects;
  if (SDL_LockSurface(target) != 0) return rects;
  const int pitch = target->pitch / 4;
  std::uint32_t* area_origin =
      static_cast<std::uint32_t*>(target->pixels) + static_cast<std::ptrdiff_t>(area_.y) * pitch + area_.x;
  for (const PixelRect& part : parts) {
    PixelRect reached = scaler_->area_part(part);
    if (reached.width == 0) continue;
    scaler_->scale(rgb_, reached, area_origin, pitch);
    reached.x += area_.x;
    reached.y += area_.y;
    rects.push_back(to_sdl(reached));
  }
  SDL_UnlockSurface(target);
  if (staging_) {
    for (SDL_Rect rect : rects) SDL_BlitSurface(staging_, &rect, surface_, &rect);
  }
  return rects;
}

void Window::redraw_all() {
  SDL_FillRect(surface_, nullptr, 0);  // the letterbox bars
  draw({whole_frame});
  SDL_UpdateWindowSurface(window_);
}

void Window::handle(const SDL_WindowEvent& event) {
  switch (event.event) {
    case SDL_WINDOWEVENT_SIZE_CHANGED:
      if (attach_surface()) redraw_all();
      break;
    case SDL_WINDOWEVENT_MINIMIZED:
      minimised_ = true;
      break;
    case SDL_WINDOWEVENT_RESTORED:
    case SDL_WINDOWEVENT_MAXIMIZED:
    case SDL_WINDOWEVENT_SHOWN:
      minimised_ = false;
      if (stale_ && surface_) redraw_all();
      stale_ = false;
      break;
    case SDL_WINDOWEVENT_EXPOSED:
      if (surface_ && !minimised_) SDL_UpdateWindowSurface(window_);
      break;
    default:
      break;
  }
}

void Window::toggle_fullscreen() {
  const bool fullscreen = SDL_GetWindowFlags(window_) & SDL_WINDOW_FULLSCREEN_DESKTOP;
  SDL_SetWindowFullscreen(window_, fullscreen ? 0 : SDL_WINDOW_FULLSCREEN_DESKTOP);
  SDL_ShowCursor(fullscreen ? SDL_ENABLE : SDL_DISABLE);
}

}  // namespace platform::sdl
