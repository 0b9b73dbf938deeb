// What key presses and typed text in the window put in the game's key queue.
#include <gtest/gtest.h>

#include <optional>
#include <string>

#include "platform/sdl/key_bindings.h"
#include "platform/sdl/key_text.h"

using platform::sdl::key_text_of_press;
using platform::sdl::key_texts_of_text;
using platform::sdl::toggles_fullscreen;

namespace {

// A key without a character is a zero byte followed by its scan code: extended(72) is the two
// bytes "\0H". The braces build the string from single characters, so the zero byte does not end
// it.
std::string extended(int scan_code) { return std::string{'\0', static_cast<char>(scan_code)}; }

}  // namespace

// An empty optional means that the press itself gives no key text. Keypad 7 without Num Lock and
// Home give the same text, so the two cannot be told apart afterwards. On the keypad the Num Lock
// bit alone decides, and Shift does not reverse it. F1 to F10 have consecutive codes, 59 to 68,
// but F12 with 134 lies outside that run and needs an entry of its own.
TEST(WindowKeys, PressesGiveThePcKeyTexts) {
  const struct {
    SDL_Keycode key;
    Uint16 modifiers;
    std::optional<std::string> text;
  } cases[] = {
      {SDLK_RETURN, KMOD_NONE, "\r"},
      {SDLK_KP_ENTER, KMOD_NONE, "\r"},
      {SDLK_KP_ENTER, KMOD_NUM, "\r"},
      {SDLK_ESCAPE, KMOD_NONE, "\x1b"},
      {SDLK_BACKSPACE, KMOD_NONE, "\b"},
      {SDLK_TAB, KMOD_NONE, "\t"},
      // The cursor block, whatever Num Lock says.
      {SDLK_HOME, KMOD_NONE, extended(71)},
      {SDLK_UP, KMOD_NUM, extended(72)},
      {SDLK_PAGEUP, KMOD_NONE, extended(73)},
      {SDLK_LEFT, KMOD_SHIFT, extended(75)},
      {SDLK_RIGHT, KMOD_NONE, extended(77)},
      {SDLK_END, KMOD_NONE, extended(79)},
      {SDLK_DOWN, KMOD_NONE, extended(80)},
      {SDLK_PAGEDOWN, KMOD_NUM, extended(81)},
      {SDLK_INSERT, KMOD_NONE, extended(82)},
      {SDLK_DELETE, KMOD_NONE, extended(83)},
      // The keypad with Num Lock off is a cursor block.
      {SDLK_KP_7, KMOD_NONE, extended(71)},
      {SDLK_KP_8, KMOD_NONE, extended(72)},
      {SDLK_KP_9, KMOD_NONE, extended(73)},
      {SDLK_KP_4, KMOD_NONE, extended(75)},
      {SDLK_KP_6, KMOD_NONE, extended(77)},
      {SDLK_KP_1, KMOD_SHIFT, extended(79)},
      {SDLK_KP_2, KMOD_NONE, extended(80)},
      {SDLK_KP_3, KMOD_NONE, extended(81)},
      {SDLK_KP_0, KMOD_NONE, extended(82)},
      {SDLK_KP_PERIOD, KMOD_NONE, extended(83)},
      {SDLK_KP_5, KMOD_NONE, std::nullopt},
      // With Num Lock on its digits come as text.
      {SDLK_KP_7, KMOD_NUM, std::nullopt},
      {SDLK_KP_2, KMOD_NUM | KMOD_SHIFT, std::nullopt},
      {SDLK_KP_PERIOD, KMOD_NUM, std::nullopt},
      // Function keys give their scan codes.
      {SDLK_F1, KMOD_NONE, extended(59)},
      {SDLK_F10, KMOD_NONE, extended(68)},
      {SDLK_F12, KMOD_NONE, extended(134)},
      // Characters come as text, modifiers alone give nothing.
      {SDLK_a, KMOD_NONE, std::nullopt},
      {SDLK_7, KMOD_SHIFT, std::nullopt},
      {SDLK_SPACE, KMOD_NONE, std::nullopt},
      {SDLK_LSHIFT, KMOD_LSHIFT, std::nullopt},
      {SDLK_NUMLOCKCLEAR, KMOD_NONE, std::nullopt},
  };
  for (const auto& c : cases) {
    // The texts are compared as whole strings, zero bytes included; the key's name is printed
    // because a failing extended text is hard to read.
    EXPECT_EQ(key_text_of_press(c.key, c.modifiers), c.text) << SDL_GetKeyName(c.key) << " modifiers " << c.modifiers;
  }
}

// This is the other half of the key input: characters for which a press gives nothing arrive here
// as UTF-8. A sequence of several bytes counts as one character, so the two bytes of e acute give
// the single byte 0x82. A character without a code is left out as a whole and its neighbours stay,
// in order: x, euro sign, y gives "x" and "y".
TEST(WindowKeys, TextGivesOneKeyTextPerCharacterInCodePage437) {
  const struct {
    const char* utf8;
    std::vector<std::string> texts;
  } cases[] = {
      {"a", {"a"}},
      {"A", {"A"}},
      {"7", {"7"}},
      {" ", {" "}},
      {"ab", {"a", "b"}},
      {"\xc3\xa9", {"\x82"}},              // e acute
      {"\xe2\x96\x88", {"\xdb"}},          // full block
      {"\xe2\x82\xac", {}},                // the euro sign has no code
      {"x\xe2\x82\xacy", {"x", "y"}},
      {"", {}},
  };
  for (const auto& c : cases) EXPECT_EQ(key_texts_of_text(c.utf8), c.texts) << c.utf8;
}

TEST(WindowKeys, AltEnterAndF11SwitchFullScreen) {
  EXPECT_TRUE(toggles_fullscreen(SDLK_F11, KMOD_NONE));
  EXPECT_TRUE(toggles_fullscreen(SDLK_RETURN, KMOD_LALT));
  // The modifiers are a set of bits. Either Alt key is enough, and Num Lock being on as well must
  // not matter, so a comparison for equality with one Alt bit would fail here.
  EXPECT_TRUE(toggles_fullscreen(SDLK_RETURN, KMOD_RALT | KMOD_NUM));
  EXPECT_TRUE(toggles_fullscreen(SDLK_KP_ENTER, KMOD_LALT));
  EXPECT_FALSE(toggles_fullscreen(SDLK_RETURN, KMOD_NONE));
  // Without Alt, Enter belongs to the game, whatever other modifier is held.
  EXPECT_FALSE(toggles_fullscreen(SDLK_RETURN, KMOD_CTRL));
  EXPECT_FALSE(toggles_fullscreen(SDLK_a, KMOD_LALT));
}

// An empty action leaves the key to the game. Modifiers make no difference to the function keys
// tried here, but for Enter it is Alt that decides. F1 and F12 have an action here and a key text
// in key_text_of_press as well, so a caller that uses both must choose which one to ask first.
TEST(WindowKeys, TheWindowKeepsKeysTheGameNeverReads) {
  using platform::sdl::window_action;
  using platform::sdl::WindowAction;
  const struct {
    SDL_Keycode key;
    Uint16 modifiers;
    std::optional<WindowAction> action;
  } cases[] = {
      {SDLK_F1, KMOD_NONE, WindowAction::help},
      {SDLK_PAUSE, KMOD_NONE, WindowAction::pause},
      {SDLK_F5, KMOD_NUM, WindowAction::pause},
      {SDLK_F6, KMOD_NONE, WindowAction::mute},
      {SDLK_F7, KMOD_NONE, WindowAction::volume_down},
      {SDLK_F8, KMOD_SHIFT, WindowAction::volume_up},
      {SDLK_F9, KMOD_NONE, WindowAction::mark_ball},
      {SDLK_F11, KMOD_NONE, WindowAction::fullscreen},
      {SDLK_RETURN, KMOD_LALT, WindowAction::fullscreen},
      {SDLK_F12, KMOD_NONE, WindowAction::screenshot},
      // The game's own keys, and keys left to it.
      {SDLK_RETURN, KMOD_NONE, std::nullopt},
      {SDLK_ESCAPE, KMOD_NONE, std::nullopt},
      {SDLK_UP, KMOD_NONE, std::nullopt},
      {SDLK_HOME, KMOD_NONE, std::nullopt},
      {SDLK_KP_9, KMOD_NONE, std::nullopt},
      {SDLK_F2, KMOD_NONE, std::nullopt},
      {SDLK_p, KMOD_NONE, std::nullopt},
  };
  for (const auto& c : cases) EXPECT_EQ(window_action(c.key, c.modifiers), c.action) << SDL_GetKeyName(c.key);
}

// Each pair names the key on the keyboard first and the game's key it stands for second. Upper and
// lower case make no difference to the first name: "W" binds SDLK_w.
TEST(WindowKeys, ABoundKeyStandsForTheGamesKey) {
  const platform::sdl::KeyBindings bindings({{"W", "up"}, {"Keypad 7", "home"}, {"space", "enter"}, {"q", "esc"}});
  // The answer is again an SDL key code, of the kind key_text_of_press takes: W gives SDLK_UP,
  // whose text is extended(72).
  EXPECT_EQ(bindings.game_key(SDLK_w), SDLK_UP);
  EXPECT_EQ(bindings.game_key(SDLK_KP_7), SDLK_HOME);
  EXPECT_EQ(bindings.game_key(SDLK_SPACE), SDLK_RETURN);
  EXPECT_EQ(bindings.game_key(SDLK_q), SDLK_ESCAPE);
  // A key without a binding gives an empty optional and not the key itself, so the caller has to
  // fall back on the pressed key.
  EXPECT_EQ(bindings.game_key(SDLK_e), std::nullopt);
  EXPECT_EQ(platform::sdl::KeyBindings().game_key(SDLK_w), std::nullopt);  // none by default
  // The game's key names are the runner's.
  for (const char* name : {"enter", "esc", "up", "down", "left", "right", "home", "end", "pgup", "pgdn"})
    EXPECT_TRUE(platform::sdl::game_key_code(name)) << name;
  // The two sets of names differ: "space" can be bound to a game key, as above, but is not itself
  // the name of one.
  EXPECT_FALSE(platform::sdl::game_key_code("space"));
  // An unknown key name gives an empty result that the caller can test for.
  EXPECT_FALSE(platform::sdl::bound_key_code("NoSuchKey"));
}
