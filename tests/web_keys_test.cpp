// What key presses on the web page put in the game's key queue: the window's
// key texts, from a KeyboardEvent's key value.
#include <gtest/gtest.h>

#include <optional>
#include <string>

#include "platform/web/key_text.h"

using platform::web::key_text_of_press;
using platform::web::KeyModifiers;
using platform::web::left_to_the_browser;
using platform::web::toggles_fullscreen;

namespace {

std::string extended(int scan_code) { return std::string{'\0', static_cast<char>(scan_code)}; }

constexpr KeyModifiers none{};
constexpr KeyModifiers alt{true, false, false};
constexpr KeyModifiers control{false, true, false};
constexpr KeyModifiers meta{false, false, true};

}  // namespace

TEST(WebKeys, PressesGiveTheWindowsKeyTexts) {
  const struct {
    const char* key;
    KeyModifiers modifiers;
    std::optional<std::string> text;
  } cases[] = {
      // Enter, and the keypad's, which the browser also names "Enter".
      {"Enter", none, "\r"},
      {"Escape", none, "\x1b"},
      {"Backspace", none, "\b"},
      {"Tab", none, "\t"},
      // The cursor block, and the keypad with Num Lock off, named alike.
      {"Home", none, extended(71)},
      {"ArrowUp", none, extended(72)},
      {"PageUp", none, extended(73)},
      {"ArrowLeft", control, extended(75)},
      {"ArrowRight", none, extended(77)},
      {"End", none, extended(79)},
      {"ArrowDown", none, extended(80)},
      {"PageDown", none, extended(81)},
      {"Insert", none, extended(82)},
      {"Delete", none, extended(83)},
      {"Clear", none, std::nullopt},  // the keypad's 5 with Num Lock off
      // Function keys give their scan codes; F11 is full screen.
      {"F1", none, extended(59)},
      {"F10", none, extended(68)},
      {"F12", none, extended(134)},
      {"F11", none, std::nullopt},
      {"F13", none, std::nullopt},
      // Characters as typed, the keypad's digits with Num Lock on among them,
      // in code page 437; none with Control, Alt or the system key.
      {"a", none, "a"},
      {"A", none, "A"},
      {"7", none, "7"},
      {" ", none, " "},
      {"~", none, "~"},
      {"\xC3\xA9", none, "\x82"},      // é
      {"\xC3\x9C", none, "\x9A"},      // Ü
      {"\xC2\xA0", none, "\xFF"},      // no-break space
      {"\xE2\x96\x88", none, "\xDB"},  // full block
      {"\xE2\x82\xAC", none, std::nullopt},  // the euro sign has no code
      {"\xF0\x9F\x99\x82", none, std::nullopt},
      {"a", control, std::nullopt},
      {"a", alt, std::nullopt},
      {"a", meta, std::nullopt},
      // Names of keys that have no code.
      {"Shift", none, std::nullopt},
      {"Control", none, std::nullopt},
      {"NumLock", none, std::nullopt},
      {"Unidentified", none, std::nullopt},
      {"", none, std::nullopt},
  };
  for (const auto& c : cases) EXPECT_EQ(key_text_of_press(c.key, c.modifiers), c.text) << c.key;
}

TEST(WebKeys, AltEnterAndF11SwitchFullScreen) {
  EXPECT_TRUE(toggles_fullscreen("F11", none));
  EXPECT_TRUE(toggles_fullscreen("Enter", alt));
  EXPECT_FALSE(toggles_fullscreen("Enter", none));
  EXPECT_FALSE(toggles_fullscreen("F12", none));
}

TEST(WebKeys, OnlyFunctionKeysAreLeftToTheBrowser) {
  for (const char* key : {"F1", "F5", "F12"}) EXPECT_TRUE(left_to_the_browser(key)) << key;
  for (const char* key : {"ArrowUp", "PageDown", " ", "Enter", "Escape", "Home", "a"})
    EXPECT_FALSE(left_to_the_browser(key)) << key;
}
