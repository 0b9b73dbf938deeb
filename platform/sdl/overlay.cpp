/*
 * Lays out and paints the marks over a 320 x 200 frame of 32-bit pixels. Each mark's rectangle
 * comes from an area function that its paint function shares, so a caller given the same arguments
 * learns exactly which part can change. Painting goes through box, which fills the rectangle, and
 * then text, which sets glyph pixels on it; the ring writes its pixels itself. Nothing covered is
 * saved, so restoring the picture is up to the caller.
 */
#include "platform/sdl/overlay.h"

#include <algorithm>
#include <string_view>

#include "platform/draw/font.h"

namespace platform::sdl {

namespace {

constexpr int cell = 8;

// Cells of 8 x 8 pixels, 40 across and 25 down, as the game's text.
constexpr std::string_view help_lines[] = {
    "     KORVAL TURFWICK ZETA: KEYS",
    "",
    "Intro, title  Enter: skip, go on",
    "Menu          Up, Down: choose",
    "              Enter: confirm",
    "Match         arrows: move",
    "              Home PgUp PgDn End:",
    "                move diagonally",
    "              Esc: back to the menu",
    "Full time     Enter: back to the menu",
    "Any screen    F1: this card",
    "              Pause, F5: pause",
    "              F6: mute, F7 F8: volume",
    "              F9: ring the ball",
    "              F11, Alt+Enter:",
    "                full screen on, off",
    "              F12: screenshot",
    "Controller    d-pad, stick: move",
    "              A, Start: Enter",
    "              B, Back: Esc",
    "",
    "       Any key closes this card",
};
// Follows the table: its 22 rows leave space for 25 - 2 - 22 = 1 added line. A 23rd row would use
// that up, and a 24th would turn the limit below negative.
constexpr int help_rows = sizeof help_lines / sizeof help_lines[0];
// The added lines go above the card's last two, as many as the screen holds.
constexpr int most_help_lines_added = 25 - 2 - help_rows;
constexpr std::size_t card_columns = overlay_columns;

PixelRect help_card(int added) {
  const int rows = help_rows + added;
  return {cell / 2, (25 - rows - 2) * cell / 2, 39 * cell, (rows + 2) * cell};
}

// Width is the longest line, cut at 38, plus a cell each side; height adds half a cell above and
// below. Two lines, the longer of 16 characters, give 144 x 24 at (88, 168), with one cell free
// beneath. The number of lines is not limited here: 23 is the most that fits, at y = 0.
PixelRect message_card(const OverlayLines& lines) {
  std::size_t widest = 0;
  for (const auto& line : lines) widest = std::max(widest, std::min(line.size(), card_columns));
  const int width = static_cast<int>(widest + 2) * cell, height = static_cast<int>(lines.size() + 1) * cell;
  return {(screen_width - width) / 2, screen_height - height - cell, width, height};
}

constexpr std::string_view paused_text = "PAUSED";
constexpr PixelRect paused_mark{(40 - 10) * cell / 2, 12 * cell - cell / 2, 10 * cell, 2 * cell};

constexpr PixelRect level_mark{(40 - 20) * cell / 2, cell, 20 * cell, 2 * cell};

// The ring's ink lies between these distances from the ball's pixel, its
// rim of paper outside it up to the outer one; as squares, in pixels.
constexpr int ring_inner = 3 * 3, ring_ink = 4 * 4 + 4, ring_rim = 5 * 5 + 5;
// Enough for the rim: 5 squared is 25, within its 30, while 6 squared is 36. Raising ring_rim to
// 36 or more needs a larger reach, or the rim is cut flat.
constexpr int ring_reach = 5;

// Does not clip, so the rectangle must lie inside the frame.
void fill(RgbFrame& rgb, const PixelRect& rect, std::uint32_t colour) {
  for (int y = rect.y; y < rect.y + rect.height; ++y)
    for (int x = rect.x; x < rect.x + rect.width; ++x) rgb[static_cast<std::size_t>(y) * screen_width + x] = colour;
}

// A box of paper with a one-pixel ink border.
void box(RgbFrame& rgb, const PixelRect& rect, std::uint32_t ink, std::uint32_t paper) {
  fill(rgb, rect, ink);
  fill(rgb, {rect.x + 1, rect.y + 1, rect.width - 2, rect.height - 2}, paper);
}

void text(RgbFrame& rgb, int x, int y, std::string_view line, std::uint32_t ink) {
  // Unsigned, so that character codes above 127 index the font rather than going negative.
  for (unsigned char c : line) {
    const Glyph& glyph = font_cp437[c];
    for (int row = 0; row < cell; ++row)
      for (int column = 0; column < cell; ++column)
        if (glyph[row] & (0x80 >> column)) rgb[static_cast<std::size_t>(y + row) * screen_width + x + column] = ink;
    x += cell;
  }
}

}  // namespace

PixelRect overlay_area(Overlay overlay, const OverlayLines& lines) {
  switch (overlay) {
    case Overlay::paused: return paused_mark;
    case Overlay::help: return help_card(std::min<int>(static_cast<int>(lines.size()), most_help_lines_added));
    case Overlay::card: return lines.empty() ? PixelRect{} : message_card(lines);
    case Overlay::none: break;
  }
  return {};
}

PixelRect level_mark_area() { return level_mark; }

void paint_level_mark(std::string_view line, RgbFrame& rgb, std::uint32_t ink, std::uint32_t paper) {
  // Keeps a cell free at each end: 160 / 8 - 2 = 18 characters.
  line = line.substr(0, level_mark.width / cell - 2);
  box(rgb, level_mark, ink, paper);
  text(rgb, level_mark.x + (level_mark.width - static_cast<int>(line.size()) * cell) / 2, level_mark.y + cell / 2,
       line, ink);
}

PixelRect ball_ring_area(FramePoint ball) {
  const int left = std::max(0, ball.x - ring_reach), top = std::max(0, ball.y - ring_reach);
  const int right = std::min(screen_width - 1, ball.x + ring_reach);
  const int bottom = std::min(screen_height - 1, ball.y + ring_reach);
  // A ball too far outside the frame leaves no overlap; the empty area then makes the painting
  // loops do nothing.
  if (left > right || top > bottom) return {};
  return {left, top, right - left + 1, bottom - top + 1};
}

void paint_ball_ring(FramePoint ball, RgbFrame& rgb, std::uint32_t ink, std::uint32_t paper) {
  const PixelRect area = ball_ring_area(ball);
  for (int y = area.y; y < area.y + area.height; ++y)
    for (int x = area.x; x < area.x + area.width; ++x) {
      // Squared, to compare without a root: 4 across gives 16, ink; 5 across gives 25, paper; 3
      // across gives 9, left as it is.
      const int distance = (x - ball.x) * (x - ball.x) + (y - ball.y) * (y - ball.y);
      if (distance <= ring_inner || distance > ring_rim) continue;
      rgb[static_cast<std::size_t>(y) * screen_width + x] = distance <= ring_ink ? ink : paper;
    }
}

void paint_overlay(Overlay overlay, RgbFrame& rgb, std::uint32_t ink, std::uint32_t paper, const OverlayLines& lines) {
  const PixelRect area = overlay_area(overlay, lines);
  if (area.width == 0) return;
  box(rgb, area, ink, paper);
  // The same cut as in message_card, so a long line cannot outgrow the width measured for it.
  auto shown = [](std::string_view line) { return line.substr(0, card_columns); };
  if (overlay == Overlay::paused) {
    text(rgb, area.x + (area.width - static_cast<int>(paused_text.size()) * cell) / 2, area.y + cell / 2, paused_text,
         ink);
    return;
  }
  if (overlay == Overlay::card) {
    for (std::size_t row = 0; row < lines.size(); ++row) {
      const std::string_view line = shown(lines[row]);
      text(rgb, area.x + (area.width - static_cast<int>(line.size()) * cell) / 2,
           area.y + cell / 2 + static_cast<int>(row) * cell, line, ink);
    }
    return;
  }
  // The help card, with the added lines above its last two.
  const int added = area.height / cell - 2 - help_rows;
  int y = area.y + cell;
  for (int row = 0; row < help_rows; ++row) {
    // Row 20 is the blank one before the closing line. Drawing the extra here moves y on, so both
    // last rows shift down a cell. The count comes from the card's height, already limited: 200 /
    // 8 - 2 - 22 = 1, however many lines were passed.
    if (row == help_rows - 2)
      for (int extra = 0; extra < added; ++extra, y += cell) text(rgb, area.x + cell, y, shown(lines[extra]), ink);
    text(rgb, area.x + cell, y, help_lines[row], ink);
    y += cell;
  }
}

}  // namespace platform::sdl
