/*
 * Turns the screens seen during a run into an animated GIF held in a string. A screen that differs
 * from the last one becomes a frame with its start moment and the changed rectangle; finish then
 * has the frames encoded through giflib, which hands its output to append_bytes. A frame stores no
 * length: it lasts until the next one starts, so an unchanged screen needs no frame. Errors from
 * giflib leave as exceptions.
 */
#include "platform/headless/gif_recording.h"

#include <gif_lib.h>

#include <algorithm>
#include <array>
#include <cstring>
#include <map>
#include <new>
#include <vector>

#include "platform/frame/display_colour.h"
#include "platform/host.h"

namespace platform {

namespace {

// giflib takes any other count than the length it passed as a failed write.
int append_bytes(GifFileType* gif, const GifByteType* bytes, int length) {
  static_cast<std::string*>(gif->UserData)->append(reinterpret_cast<const char*>(bytes), length);
  return length;
}

[[noreturn]] void encoder_failed(int error) {
  // Running out of memory keeps its usual C++ exception; other errors end the program.
  // GifErrorString gives null for a code it does not know, hence the fallback words.
  if (error == E_GIF_ERR_NOT_ENOUGH_MEM) throw std::bad_alloc();
  const char* why = GifErrorString(error);
  throw ProgramEnd{1, std::string("cannot make the GIF: ") + (why ? why : "giflib failed")};
}

void check(GifFileType* gif, int result) {
  if (result == GIF_ERROR) encoder_failed(gif->Error);
}

// Owns a giflib colour map for one palette and frees it at the end of its scope, also when check
// throws in the middle of write.
class ColourTable {
 public:
  explicit ColourTable(const Palette& palette) : map_(GifMakeMapObject(256, nullptr)) {
    if (!map_) throw std::bad_alloc();
    for (int i = 0; i < 256; ++i) {
      map_->Colors[i].Red = displayed_component(palette[i].red);
      map_->Colors[i].Green = displayed_component(palette[i].green);
      map_->Colors[i].Blue = displayed_component(palette[i].blue);
    }
  }
  ~ColourTable() { GifFreeMapObject(map_); }
  ColourTable(const ColourTable&) = delete;
  ColourTable& operator=(const ColourTable&) = delete;
  ColorMapObject* map() const { return map_; }

 private:
  ColorMapObject* map_;
};

struct Rectangle {
  int left = 0, top = 0, width = 0, height = 0;
};

constexpr Rectangle whole_screen{0, 0, screen_width, screen_height};

// The rectangle around the pixels that differ; empty when none does.
Rectangle changed_area(const std::vector<std::uint8_t>& before, const Screen& now) {
  // The edges start inside out, so the first differing row sets all four, and bottom stays -1 when
  // no row differs. Changes at (5, 10) and (9, 12) alone give left 5, top 10, width 5 and height
  // 3.
  int top = screen_height, bottom = -1, left = screen_width, right = -1;
  for (int y = 0; y < screen_height; ++y) {
    const std::uint8_t* a = before.data() + y * screen_width;
    const std::uint8_t* b = now.pixels.data() + y * screen_width;
    if (std::memcmp(a, b, screen_width) == 0) continue;
    top = std::min(top, y);
    bottom = y;
    // Neither scan needs a bounds check: memcmp has just found a difference in this row, and both
    // stop there at the latest.
    int x = 0;
    while (a[x] == b[x]) ++x;
    left = std::min(left, x);
    x = screen_width - 1;
    while (a[x] == b[x]) --x;
    right = std::max(right, x);
  }
  if (bottom < 0) return {};
  return {left, top, right - left + 1, bottom - top + 1};
}

// Hundredths of a second, to the nearest.
std::int64_t hundredths(TimerCount counts) { return (counts * 200 + timer_hz) / (2 * timer_hz); }

}  // namespace

// A frame waits in memory until the run is over: the GIF's own colour table,
// written first, is the palette most frames are in, so that only the others
// carry one.
struct GifRecording::State {
  struct Frame {
    TimerCount start = 0;
    Rectangle area;
    std::vector<std::uint8_t> pixels;  // the area's, row by row
    int unchanged = NO_TRANSPARENT_COLOR;  // the index of pixels left as they were
    std::size_t palette = 0;               // into palettes
  };

  GifOptions options;
  std::vector<Frame> frames;
  std::vector<Palette> palettes;
  std::vector<std::uint8_t> shown;  // the screen as the last frame left it
  std::optional<TimerCount> to_moment;
  bool finished = false;

  void add(TimerCount moment, const Screen& screen) {
    // The first frame counts as a new palette, so it takes the whole screen and fills `shown`
    // before changed_area or unused_index reads it.
    const bool new_palette = palettes.empty() || screen.palette != palettes.back();
    if (new_palette) palettes.push_back(screen.palette);
    // A new palette changes every pixel's colour: the whole screen again.
    const Rectangle area = new_palette ? whole_screen : changed_area(shown, screen);
    // Nothing changed, so the frame before simply lasts longer.
    if (area.width == 0) return;
    Frame frame{moment, area, {}, NO_TRANSPARENT_COLOR, palettes.size() - 1};
    if (!new_palette) frame.unchanged = unused_index(screen, area);
    frame.pixels.reserve(static_cast<std::size_t>(area.width * area.height));
    for (int y = area.top; y < area.top + area.height; ++y)
      for (int x = area.left; x < area.left + area.width; ++x) {
        const int at = y * screen_width + x;
        const bool same = frame.unchanged != NO_TRANSPARENT_COLOR && shown[at] == screen.pixels[at];
        frame.pixels.push_back(same ? static_cast<std::uint8_t>(frame.unchanged) : screen.pixels[at]);
      }
    shown.assign(screen.pixels.begin(), screen.pixels.end());
    frames.push_back(std::move(frame));
  }

  // A colour index that no changed pixel of the area uses, to stand for the
  // pixels left as they were (runs of it pack well); none when all are used.
  int unused_index(const Screen& screen, const Rectangle& area) const {
    // Only changed pixels block an index; one that only unchanged pixels use is free, since add
    // replaces those. If the changed pixels use 0, 1 and 3, the answer is 2.
    std::array<bool, 256> used{};
    for (int y = area.top; y < area.top + area.height; ++y)
      for (int x = area.left; x < area.left + area.width; ++x) {
        const int at = y * screen_width + x;
        if (shown[at] != screen.pixels[at]) used[screen.pixels[at]] = true;
      }
    const auto free = std::find(used.begin(), used.end(), false);
    return free == used.end() ? NO_TRANSPARENT_COLOR : static_cast<int>(free - used.begin());
  }

  std::string encode(TimerCount end) const {
    // Counts the frames in each palette. On a tie max_element keeps the earliest: counts of 3, 5
    // and 5 pick palette 1. There must be at least one frame, which finish checks.
    std::map<std::size_t, std::size_t> frames_in;
    for (const Frame& frame : frames) ++frames_in[frame.palette];
    const std::size_t global = std::max_element(frames_in.begin(), frames_in.end(), [](const auto& a, const auto& b) {
                                 return a.second < b.second;
                               })->first;
    std::string bytes;
    int error = 0;
    GifFileType* gif = EGifOpen(&bytes, append_bytes, &error);
    if (!gif) encoder_failed(error);
    try {
      write(gif, global, end);
    } catch (...) {
      // Frees the encoder; an error from closing is dropped here, so that the first failure is the
      // one reported.
      EGifCloseFile(gif, &error);
      throw;
    }
    if (EGifCloseFile(gif, &error) == GIF_ERROR) encoder_failed(error);
    return bytes;
  }

  void write(GifFileType* gif, std::size_t global, TimerCount end) const {
    const int scale = options.scale;
    // Delays, transparency and looping need GIF89, and the version must be set before the screen
    // description writes the header.
    EGifSetGifVersion(gif, true);
    const ColourTable global_table(palettes[global]);
    check(gif, EGifPutScreenDesc(gif, screen_width * scale, screen_height * scale, 8, 0, global_table.map()));
    if (options.loop) {
      const GifByteType forever[] = {1, 0, 0};
      check(gif, EGifPutExtensionLeader(gif, APPLICATION_EXT_FUNC_CODE));
      check(gif, EGifPutExtensionBlock(gif, 11, "NETSCAPE2.0"));
      check(gif, EGifPutExtensionBlock(gif, 3, forever));
      check(gif, EGifPutExtensionTrailer(gif));
    }
    const TimerCount first = frames.front().start;
    std::vector<GifPixelType> line;
    for (std::size_t i = 0; i < frames.size(); ++i) {
      const Frame& frame = frames[i];
      const TimerCount until = i + 1 < frames.size() ? frames[i + 1].start : end;
      GraphicsControlBlock control{};
      // Each image is drawn over those before it, so pixels outside its area, and transparent ones
      // inside it, keep what they showed.
      control.DisposalMode = DISPOSE_DO_NOT;
      control.TransparentColor = frame.unchanged;
      // Both ends are rounded as distances from the first frame, so rounding errors do not add up.
      // Frames ending at 1.4, 2.8 and 4.2 hundredths round to 1, 3 and 4 and get delays of 1, 2
      // and 1; rounding each 1.4 by itself would give 3 in all instead of 4.
      control.DelayTime = static_cast<int>(hundredths(until - first) - hundredths(frame.start - first));
      GifByteType extension[4];
      EGifGCBToExtension(&control, extension);
      check(gif, EGifPutExtension(gif, GRAPHICS_EXT_FUNC_CODE, 4, extension));

      const Rectangle& area = frame.area;
      std::optional<ColourTable> local;
      if (frame.palette != global) local.emplace(palettes[frame.palette]);
      check(gif, EGifPutImageDesc(gif, area.left * scale, area.top * scale, area.width * scale, area.height * scale,
                                  false, local ? local->map() : nullptr));
      // At scale 2 a row of indices 7 8 9 becomes 7 7 8 8 9 9 and is put twice, which matches the
      // width and height announced in the image description.
      line.resize(static_cast<std::size_t>(area.width * scale));
      for (int y = 0; y < area.height; ++y) {
        for (int x = 0; x < area.width; ++x)
          std::fill_n(line.begin() + x * scale, scale, frame.pixels[y * area.width + x]);
        for (int copy = 0; copy < scale; ++copy) check(gif, EGifPutLine(gif, line.data(), static_cast<int>(line.size())));
      }
    }
  }
};

GifRecording::GifRecording(const GifOptions& options) : state_(std::make_unique<State>()) {
  state_->options = options;
}

// Defined here because the unique_ptr can delete State only where its type is complete.
GifRecording::~GifRecording() = default;

void GifRecording::see(std::int64_t tick, TimerCount moment, const Screen& screen) {
  State& s = *state_;
  if (s.finished || tick < s.options.from || s.to_moment) return;
  // The screen at tick `to` is not drawn: its moment only ends the last frame, and later calls
  // return early.
  if (s.options.to && tick == *s.options.to)
    s.to_moment = moment;
  else
    s.add(moment, screen);
}

std::string GifRecording::finish(TimerCount end) {
  State& s = *state_;
  s.finished = true;
  // No frame was kept, so there is no GIF; encode and write both rely on having a first frame.
  if (s.frames.empty()) return {};
  return s.encode(s.to_moment.value_or(end));
}

}  // namespace platform
