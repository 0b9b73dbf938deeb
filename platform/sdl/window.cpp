/*
 * Draws the game's frames into the window's own surface and keeps the picture right through
 * resizing, minimising and full screen. show() finds what changed since the last frame, compose()
 * converts those parts to the surface's colours and paints the marks over them, and draw() scales
 * them into the window. The last frame and its converted pixels are kept, so a mark can come or go
 * without a new frame. handle() only notes a change of size; until catch_up() has attached the new
 * surface, show() just stores frames.
 */
#include "platform/sdl/window.h"

#include <algorithm>
#include <string>

#include "platform/frame/display_colour.h"
#include "platform/sdl/window_icon.h"
#include "platform/sdl/x11_state.h"

namespace platform::sdl {

namespace {

constexpr PixelRect whole_frame{0, 0, screen_width, screen_height};

// How long to wait for a window manager to tell the window's frame: 10 ms
// each. An undecorated window waits it all, once, at the start.
constexpr int frame_wait_tries = 30;

// Pixels of this format are four bytes, each channel one of them, which the
// scaler blends byte by byte whatever their order.
bool scaler_can_draw_into(const SDL_PixelFormat& format) {
  // A loss of 0 means the channel has its full eight bits, and a shift divisible by 8 puts it on a
  // byte of its own. A 16-bit format fails at the first test.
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

// The largest whole scale that fits both ways, but at least 1: 1920x1050 allows min(6, 4) = 4, a
// window of 1280x960.
int default_window_scale(int desktop_width, int desktop_height) {
  return std::max(1, std::min(desktop_width / 320, desktop_height / 240));
}

// On a desktop below 320x240 the scale is ignored and the window takes about the largest 4:3 size
// that fits: 300x200 gives min(300, 266) = 266 by 199.
WindowSize window_size(int scale, int desktop_width, int desktop_height) {
  if (desktop_width >= 320 && desktop_height >= 240) return {320 * scale, 240 * scale};
  const int width = std::max(1, std::min(desktop_width, desktop_height * 4 / 3));
  return {width, std::max(1, width * 3 / 4)};
}

// Half of 320x240, unless the desktop holds less: on 120x90 the limit is 120x90, so the least size
// stays within what window_size() gives.
WindowSize smallest_window_size(int desktop_width, int desktop_height) {
  const WindowSize fitting = window_size(1, desktop_width, desktop_height);
  return {std::min(160, fitting.width), std::min(120, fitting.height)};
}

Window::Window(const char* title, const Settings& settings) {
  // Without this SDL would draw the window's pixels through an OpenGL renderer.
  SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
  SDL_Rect usable{0, 0, 320, 240};
  // The usable bounds leave out panels and docks; the whole display is the next best.
  if (SDL_GetDisplayUsableBounds(0, &usable) != 0) SDL_GetDisplayBounds(0, &usable);
  int width = settings.window_width, height = settings.window_height;
  if (width <= 0 || width > usable.w || height > usable.h) {
    const int scale = default_window_scale(usable.w, usable.h);
    // A kept size that no longer fits falls back to its whole scale, capped by the desktop:
    // 1600x1200 on a usable 1280x1000 asks for 5, gets 4 and opens at 1280x960.
    const int asked = width > 0 ? std::max(1, std::min(width / 320, height / 240)) : scale;
    const WindowSize size = window_size(std::min(asked, scale), usable.w, usable.h);
    width = size.width, height = size.height;
  }
  window_ = SDL_CreateWindow(title, SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, width, height,
                             SDL_WINDOW_RESIZABLE);
  if (!window_) throw WindowError(std::string("cannot open a window: ") + SDL_GetError());
  const WindowSize smallest = smallest_window_size(usable.w, usable.h);
  SDL_SetWindowMinimumSize(window_, smallest.width, smallest.height);
  show_icon(window_);
  fit_desktop(usable);
  // Comes after fit_desktop(), so that leaving full screen returns to a size that fits.
  if (settings.fullscreen) toggle_fullscreen();
  if (!attach_surface()) {
    // The reason is copied before SDL_DestroyWindow can change it. The window is destroyed by hand
    // because the destructor does not run when a constructor throws.
    const std::string reason = SDL_GetError();
    SDL_DestroyWindow(window_);
    throw WindowError("cannot draw into the window: " + reason);
  }
  redraw_all();
}

void Window::fit_desktop(const SDL_Rect& usable) {
  // The window manager tells the frame a moment after the window is mapped.
  int top = 0, left = 0, bottom = 0, right = 0;
  // When it cannot be told whether a window manager runs, this counts as no, and the borders are
  // asked for once without delay.
  const bool framed = window_manager_runs(window_).value_or(false);
  for (int tries = 0; tries < (framed ? frame_wait_tries : 1); ++tries) {
    if (tries > 0) SDL_Delay(10);
    SDL_PumpEvents();
    if (SDL_GetWindowBordersSize(window_, &top, &left, &bottom, &right) != 0) return;
    if (top + left + bottom + right > 0) break;
  }
  int width = 0, height = 0;
  SDL_GetWindowSize(window_, &width, &height);
  // The borders take their share: a 1280x960 window on a usable 1280x980 with a 30-pixel title bar
  // has room for 950 rows, so it shrinks to scale 3, 960x720.
  const int room_width = usable.w - left - right, room_height = usable.h - top - bottom;
  if (width > room_width || height > room_height) {
    const WindowSize size = window_size(default_window_scale(room_width, room_height), room_width, room_height);
    width = size.width, height = size.height;
    SDL_SetWindowSize(window_, width, height);
  }
  // The position is that of the area inside the borders, hence left and top are added. A window
  // still too large is put at the corner and not beyond it.
  SDL_SetWindowPosition(window_, usable.x + left + std::max(0, (room_width - width) / 2),
                        usable.y + top + std::max(0, (room_height - height) / 2));
}

Window::~Window() {
  // Only the staging surface is freed here; the window's surface belongs to SDL and goes with the
  // window.
  if (staging_) SDL_FreeSurface(staging_);
  SDL_DestroyWindow(window_);
}

bool Window::attach_surface() {
  // On failure surface_ stays null, which the drawing methods take as nothing to draw into.
  if (staging_) SDL_FreeSurface(staging_);
  staging_ = nullptr;
  surface_ = SDL_GetWindowSurface(window_);
  if (!surface_) return false;
  if (!scaler_can_draw_into(*surface_->format)) {
    // A surface the scaler can write; draw() then blits it to the window's surface, and SDL
    // converts the pixels.
    staging_ = SDL_CreateRGBSurfaceWithFormat(0, surface_->w, surface_->h, 32, SDL_PIXELFORMAT_XRGB8888);
    if (!staging_) {
      surface_ = nullptr;
      return false;
    }
  }
  area_ = picture_area(surface_->w, surface_->h);
  scaler_.emplace(area_.width, area_.height);
  // The colours depend on the format of the surface just chosen, and compose() converts the last
  // frame with them, so the order of these steps matters.
  colours_ = colour_table(shown_.palette);
  compose({whole_frame});
  return true;
}

std::optional<FramePoint> Window::ringed_ball(const Frame& frame) const {
  return ball_ring_ ? frame.ball : std::nullopt;
}

// Returns the given parts and the areas of the marks painted, since draw() must cover both. With
// no parts nothing was painted over, and the marks in rgb_ still stand.
std::vector<PixelRect> Window::compose(std::vector<PixelRect> parts) {
  for (const PixelRect& part : parts) convert_frame(shown_.pixels, colours_, part, rgb_);
  const std::optional<FramePoint> ball = ringed_ball(shown_);
  if ((overlay_ == Overlay::none && level_line_.empty() && !ball) || parts.empty()) return parts;
  // What lies over the picture is painted again over what changed; drawing
  // it whole is cheap beside a frame. The card and the paused mark on top.
  const SDL_PixelFormat* format = (staging_ ? staging_ : surface_)->format;
  const std::uint32_t ink = SDL_MapRGB(format, 255, 255, 255), paper = SDL_MapRGB(format, 0, 0, 0);
  if (ball) {
    paint_ball_ring(*ball, rgb_, ink, paper);
    parts.push_back(ball_ring_area(*ball));
  }
  if (!level_line_.empty()) {
    paint_level_mark(level_line_, rgb_, ink, paper);
    parts.push_back(level_mark_area());
  }
  if (overlay_ != Overlay::none) {
    paint_overlay(overlay_, rgb_, ink, paper);
    parts.push_back(overlay_area(overlay_));
  }
  return parts;
}

void Window::draw_now(const std::vector<PixelRect>& parts) {
  // rgb_ is already up to date by now, so only the scaling is put off until the window is
  // restored.
  if (minimised_) {
    stale_ = true;
    return;
  }
  const std::vector<SDL_Rect> rects = draw(parts);
  SDL_UpdateWindowSurfaceRects(window_, rects.data(), static_cast<int>(rects.size()));
}

void Window::set_overlay(Overlay overlay) {
  if (overlay == overlay_) return;
  overlay_ = overlay;
  if (surface_) draw_now(compose({whole_frame}));
}

void Window::set_ball_ring(bool shown) {
  if (shown == ball_ring_) return;
  const std::optional<FramePoint> ball = shown_.ball;
  // Changed before compose(), which then either paints the ring or leaves the plain picture in the
  // same area.
  ball_ring_ = shown;
  if (surface_ && ball) draw_now(compose({ball_ring_area(*ball)}));
}

void Window::show_level_mark(std::string line, std::chrono::steady_clock::time_point until) {
  level_line_ = std::move(line);
  level_mark_until_ = until;
  // compose() converts the frame here again before it paints, so nothing of an earlier line shows
  // through.
  if (surface_) draw_now(compose({level_mark_area()}));
}

std::optional<std::chrono::steady_clock::time_point> Window::level_mark_end() const {
  if (level_line_.empty()) return std::nullopt;
  return level_mark_until_;
}

void Window::end_level_mark(std::chrono::steady_clock::time_point now) {
  if (level_line_.empty() || now < level_mark_until_) return;
  level_line_.clear();
  // What the mark covered, and what else lies over the picture there.
  if (surface_) draw_now(compose({level_mark_area()}));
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
  if (!surface_ || resized_) {
    shown_ = frame;  // drawn whole once the window has pixels again
    return;
  }
  std::vector<PixelRect> parts;
  // The second test spares a full redraw when two palettes differ but come out as the same surface
  // colours.
  if (frame.palette != shown_.palette && colour_table(frame.palette) != colours_) {
    // A palette change recolours every pixel that holds the entry.
    colours_ = colour_table(frame.palette);
    parts = {whole_frame};
  } else {
    parts = changed_parts(shown_.pixels, frame.pixels);
  }
  // A ring that moved or went: where it was is drawn again too.
  if (const auto before = ringed_ball(shown_), after = ringed_ball(frame); before != after) {
    if (before) parts.push_back(ball_ring_area(*before));
    if (after) parts.push_back(ball_ring_area(*after));
  }
  // Stored after the comparisons, which need the old frame, and before compose(), which reads the
  // new one.
  shown_ = frame;
  if (parts.empty()) return;
  draw_now(compose(parts));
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
    // The offset of the letterbox is added only after scaling, because area_origin already
    // includes it; SDL wants the rectangle in window coordinates.
    reached.x += area_.x;
    reached.y += area_.y;
    rects.push_back(to_sdl(reached));
  }
  SDL_UnlockSurface(target);
  if (staging_) {
    // Done after the unlock, since SDL does not blit locked surfaces. Each rectangle is a copy
    // because SDL_BlitSurface may clip the one it is given.
    for (SDL_Rect rect : rects) SDL_BlitSurface(staging_, &rect, surface_, &rect);
  }
  return rects;
}

void Window::redraw_all() {
  SDL_FillRect(surface_, nullptr, 0);  // the letterbox bars
  draw({whole_frame});
  // Updates the whole window, as the bars lie outside the rectangles draw() returns.
  SDL_UpdateWindowSurface(window_);
}

void Window::handle(const SDL_WindowEvent& event) {
  switch (event.event) {
    case SDL_WINDOWEVENT_SIZE_CHANGED:
      // The surface is replaced in catch_up(), so a run of size events before it costs one new
      // surface.
      resized_ = true;
      break;
    case SDL_WINDOWEVENT_MINIMIZED:
      minimised_ = true;
      break;
    case SDL_WINDOWEVENT_RESTORED:
    case SDL_WINDOWEVENT_MAXIMIZED:
    case SDL_WINDOWEVENT_SHOWN:
      minimised_ = false;
      // With a size change pending, catch_up() redraws everything, so the stale mark can be
      // dropped either way.
      if (stale_ && surface_ && !resized_) redraw_all();
      stale_ = false;
      break;
    case SDL_WINDOWEVENT_EXPOSED:
      // The surface still holds the picture, so it only needs to be put on the screen again.
      if (surface_ && !minimised_ && !resized_) SDL_UpdateWindowSurface(window_);
      break;
    default:
      break;
  }
}

bool Window::fullscreen() const {
  // cover_display() only moves and resizes the window, so neither SDL nor a window manager would
  // report it as full screen.
  if (covering_display_) return true;
  // The window manager may have changed it without SDL knowing.
  if (const auto by_window_manager = window_manager_fullscreen(window_)) return *by_window_manager;
  return SDL_GetWindowFlags(window_) & SDL_WINDOW_FULLSCREEN_DESKTOP;
}

void Window::size(int& width, int& height) const { SDL_GetWindowSize(window_, &width, &height); }

void Window::catch_up() {
  if (!resized_) return;
  // If attaching fails, surface_ is null and show() goes on storing frames until another size
  // change leads to a new try.
  resized_ = false;
  if (attach_surface()) redraw_all();
}

void Window::toggle_fullscreen() {
  const bool fullscreen = this->fullscreen();
  // Only a definite no comes here; when it cannot be told, SDL's own way is used.
  if (window_manager_runs(window_) == false) {
    // SDL would ask a window manager that is not there, and then draw for a
    // display-sized window that never came.
    cover_display(!fullscreen);
  } else {
    // SDL ignores a request for the state it believes the window is in.
    const Uint32 believed = SDL_GetWindowFlags(window_) & SDL_WINDOW_FULLSCREEN_DESKTOP;
    // If the window manager ended full screen while SDL still believes in it, this call first
    // brings SDL to windowed, so that the next request is not ignored.
    if (static_cast<bool>(believed) != fullscreen) SDL_SetWindowFullscreen(window_, believed ? 0 : SDL_WINDOW_FULLSCREEN_DESKTOP);
    SDL_SetWindowFullscreen(window_, fullscreen ? 0 : SDL_WINDOW_FULLSCREEN_DESKTOP);
  }
  SDL_ShowCursor(fullscreen ? SDL_ENABLE : SDL_DISABLE);
}

void Window::cover_display(bool cover) {
  if (cover == covering_display_) return;
  if (cover) {
    SDL_GetWindowPosition(window_, &windowed_.x, &windowed_.y);
    SDL_GetWindowSize(window_, &windowed_.w, &windowed_.h);
    // Starts as the window's own size, for when the display's bounds cannot be had. A negative
    // display index, SDL's sign of failure, becomes display 0.
    SDL_Rect display{0, 0, windowed_.w, windowed_.h};
    SDL_GetDisplayBounds(std::max(0, SDL_GetWindowDisplayIndex(window_)), &display);
    SDL_SetWindowPosition(window_, display.x, display.y);
    SDL_SetWindowSize(window_, display.w, display.h);
  } else {
    SDL_SetWindowSize(window_, windowed_.w, windowed_.h);
    SDL_SetWindowPosition(window_, windowed_.x, windowed_.y);
  }
  covering_display_ = cover;
}

}  // namespace platform::sdl
