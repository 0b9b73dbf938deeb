/*
 * Maps a browser's key name to the text the game reads from its key queue. A press is tried first
 * as a named key, then as a function key, and last as a single UTF-8 character, which must exist
 * in code page 437. No result means that the press gives the game nothing.
 */
#include "platform/web/key_text.h"

#include <algorithm>
#include <array>
#include <utility>

namespace platform::web {

namespace {

// The zero byte marks a key without a character; the braces keep it, where a C string would end at
// it. ArrowUp gives the bytes 0 and 72.
std::string extended(int scan_code) { return std::string{'\0', static_cast<char>(scan_code)}; }

// The named keys with a code, as the window maps their SDL keys.
const std::array<std::pair<const char*, std::string>, 14> named_keys = {{
    {"Enter", "\r"},
    {"Escape", "\x1b"},
    {"Backspace", "\b"},
    {"Tab", "\t"},
    {"Home", extended(71)},
    {"ArrowUp", extended(72)},
    {"PageUp", extended(73)},
    {"ArrowLeft", extended(75)},
    {"ArrowRight", extended(77)},
    {"End", extended(79)},
    {"ArrowDown", extended(80)},
    {"PageDown", extended(81)},
    {"Insert", extended(82)},
    {"Delete", extended(83)},
}};

// F1..F10 are scan codes 59..68, F12 is 134; F11 is the full-screen key.
std::optional<int> function_key_number(const std::string& key) {
  // F alone is a typed letter, so a function key needs one or two digits after it.
  if (key.size() < 2 || key.size() > 3 || key[0] != 'F') return std::nullopt;
  int number = 0;
  for (std::size_t i = 1; i < key.size(); ++i) {
    if (key[i] < '0' || key[i] > '9') return std::nullopt;
    number = number * 10 + (key[i] - '0');
  }
  if (number < 1 || number > 12) return std::nullopt;
  return number;
}

// The characters of code page 437's codes 128..255 (below 128 it is ASCII).
constexpr std::array<char32_t, 128> code_page_437_upper = {
    0x00C7, 0x00FC, 0x00E9, 0x00E2, 0x00E4, 0x00E0, 0x00E5, 0x00E7, 0x00EA, 0x00EB, 0x00E8, 0x00EF,
    0x00EE, 0x00EC, 0x00C4, 0x00C5, 0x00C9, 0x00E6, 0x00C6, 0x00F4, 0x00F6, 0x00F2, 0x00FB, 0x00F9,
    0x00FF, 0x00D6, 0x00DC, 0x00A2, 0x00A3, 0x00A5, 0x20A7, 0x0192, 0x00E1, 0x00ED, 0x00F3, 0x00FA,
    0x00F1, 0x00D1, 0x00AA, 0x00BA, 0x00BF, 0x2310, 0x00AC, 0x00BD, 0x00BC, 0x00A1, 0x00AB, 0x00BB,
    0x2591, 0x2592, 0x2593, 0x2502, 0x2524, 0x2561, 0x2562, 0x2556, 0x2555, 0x2563, 0x2551, 0x2557,
    0x255D, 0x255C, 0x255B, 0x2510, 0x2514, 0x2534, 0x252C, 0x251C, 0x2500, 0x253C, 0x255E, 0x255F,
    0x255A, 0x2554, 0x2569, 0x2566, 0x2560, 0x2550, 0x256C, 0x2567, 0x2568, 0x2564, 0x2565, 0x2559,
    0x2558, 0x2552, 0x2553, 0x256B, 0x256A, 0x2518, 0x250C, 0x2588, 0x2584, 0x258C, 0x2590, 0x2580,
    0x03B1, 0x00DF, 0x0393, 0x03C0, 0x03A3, 0x03C3, 0x00B5, 0x03C4, 0x03A6, 0x0398, 0x03A9, 0x03B4,
    0x221E, 0x03C6, 0x03B5, 0x2229, 0x2261, 0x00B1, 0x2265, 0x2264, 0x2320, 0x2321, 0x00F7, 0x2248,
    0x00B0, 0x2219, 0x00B7, 0x221A, 0x207F, 0x00B2, 0x25A0, 0x00A0
};

// A key value of exactly one character: its code point.
std::optional<char32_t> only_character(const std::string& key) {
  if (key.empty()) return std::nullopt;
  const auto lead = static_cast<unsigned char>(key[0]);
  // The lead byte of UTF-8 tells the length, 0 here for an invalid one. A key name such as "Shift"
  // fails the next test: S announces one byte, but the string has five.
  const std::size_t length = lead < 0x80 ? 1 : lead >> 5 == 6 ? 2 : lead >> 4 == 14 ? 3 : lead >> 3 == 30 ? 4 : 0;
  if (length != key.size()) return std::nullopt;
  // The lead byte gives its low bits and each later byte six more: 0xC3 0xA9 gives 3, then 3 << 6
  // | 0x29 = 0xE9.
  char32_t code = length == 1 ? lead : lead & (0x7F >> length);
  for (std::size_t i = 1; i < length; ++i) code = code << 6 | (static_cast<unsigned char>(key[i]) & 0x3F);
  return code;
}

// A character as its code page 437 byte, if it has one.
std::optional<char> code_page_437(char32_t character) {
  if (character < 0x80) return static_cast<char>(character);
  const auto found = std::find(code_page_437_upper.begin(), code_page_437_upper.end(), character);
  if (found == code_page_437_upper.end()) return std::nullopt;
  // 0xE9 stands at index 2 of the table, so its byte is 0x82.
  return static_cast<char>(0x80 + (found - code_page_437_upper.begin()));
}

}  // namespace

std::optional<std::string> key_text_of_press(const std::string& key, KeyModifiers modifiers) {
  // Named keys ignore the modifiers: Alt+Enter still gives "\r" here, and only toggles_fullscreen
  // tells it apart.
  for (const auto& [name, text] : named_keys)
    if (key == name) return text;
  if (const auto number = function_key_number(key)) {
    if (*number <= 10) return extended(58 + *number);
    if (*number == 12) return extended(134);
    return std::nullopt;
  }
  // As in the window, a character comes only when typed: not with Control,
  // Alt or the system key held.
  if (modifiers.control || modifiers.alt || modifiers.meta) return std::nullopt;
  const auto character = only_character(key);
  // Control characters must be dropped here, because code_page_437 passes everything below 0x80
  // through.
  if (!character || *character < 0x20 || *character == 0x7F) return std::nullopt;
  const auto code = code_page_437(*character);
  if (!code) return std::nullopt;
  return std::string(1, *code);
}

bool toggles_fullscreen(const std::string& key, KeyModifiers modifiers) {
  return key == "F11" || (key == "Enter" && modifiers.alt);
}

// F11 is among them, though key_text_of_press gives no text for it.
bool left_to_the_browser(const std::string& key) { return function_key_number(key).has_value(); }

}  // namespace platform::web
