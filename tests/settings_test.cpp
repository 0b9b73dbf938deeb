// The window program's settings file: written whole, read back, damaged or
// unreadable (one line, the defaults), and the command line over it.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "platform/sdl/settings.h"
#include "platform/sdl/window_controls.h"
#include "tests/support.h"

using platform::sdl::parse_settings;
using platform::sdl::read_settings;
using platform::sdl::Settings;
using platform::sdl::write_settings;
using testing_support::TempDir;

namespace {

Settings some_settings() {
  Settings settings;
  settings.fullscreen = true;
  settings.window_width = 1000, settings.window_height = 700;
  settings.volume = 30;
  settings.muted = true;
  settings.pause_on_focus_loss = true;
  settings.mark_ball = true;
  settings.bindings = {{"Q", "home"}, {"Keypad 8", "up"}, {"=", "enter"}};
  return settings;
}

}  // namespace

TEST(Settings, WrittenWholeAndReadBack) {
  TempDir dir;
  const std::string path = (dir / "config/turfwick/settings").string();  // the folders are made
  ASSERT_EQ(write_settings(path, some_settings()), "");
  std::string problem;
  EXPECT_EQ(read_settings(path, problem), some_settings());
  EXPECT_EQ(problem, "");
  // Nothing but the file is left beside it.
  int files = 0;
  for (const auto& entry : std::filesystem::directory_iterator(dir / "config/turfwick")) files += entry.exists();
  EXPECT_EQ(files, 1);
}

TEST(Settings, NoFileGivesTheDefaultsQuietly) {
  TempDir dir;
  std::string problem;
  EXPECT_EQ(read_settings((dir / "settings").string(), problem), Settings{});
  EXPECT_EQ(problem, "");
  EXPECT_TRUE(Settings{}.bindings.empty());  // none by default
}

TEST(Settings, ReadsEveryLineAndIgnoresCommentsAndSpace) {
  const auto parsed = parse_settings(
      "# a comment\n\n  fullscreen = yes \nwindow=640x480\r\nvolume = 0\nmute = no\npause-on-focus-loss = yes\n"
      "mark-ball = yes\nbind a = left\nbind Keypad 9 = pgup\n");
  ASSERT_EQ(parsed.error, "");
  EXPECT_TRUE(parsed.settings.fullscreen);
  EXPECT_EQ(parsed.settings.window_width, 640);
  EXPECT_EQ(parsed.settings.window_height, 480);
  EXPECT_EQ(parsed.settings.volume, 0);
  EXPECT_TRUE(parsed.settings.pause_on_focus_loss);
  EXPECT_TRUE(parsed.settings.mark_ball);
  EXPECT_EQ(parsed.settings.bindings, (std::vector<std::pair<std::string, std::string>>{{"a", "left"}, {"Keypad 9", "pgup"}}));
}

TEST(Settings, ADamagedLineIsNamed) {
  const struct {
    const char* text;
    const char* error;
  } cases[] = {
      {"fullscreen\n", "line 1 has no '='"},
      {"\nfullscreen = maybe\n", "line 2: bad value 'maybe' for fullscreen"},
      {"volume = 101\n", "line 1: bad value '101' for volume"},
      {"volume = -5\n", "line 1: bad value '-5' for volume"},
      {"window = 100x100\n", "line 1: bad value '100x100' for window"},
      {"window = big\n", "line 1: bad value 'big' for window"},
      {"colour = red\n", "line 1: unknown setting 'colour'"},
      {"mark-ball = on\n", "line 1: bad value 'on' for mark-ball"},
      {"bind Q = jump\n", "line 1: bad value 'jump' for bind Q"},
      {"bind NoSuchKey = up\n", "line 1: unknown key 'NoSuchKey'"},
      {"\x01\x02\xff\n", "line 1 has no '='"},
  };
  for (const auto& c : cases) EXPECT_EQ(parse_settings(c.text).error, c.error) << c.text;
}

TEST(Settings, ADamagedOrUnreadableFileIsIgnoredInOneLine) {
  TempDir dir;
  const std::string damaged = (dir / "damaged").string();
  std::ofstream(damaged) << "volume = 40\nvolume = loud\n";
  const std::string folder = (dir / "folder").string();
  std::filesystem::create_directory(folder);  // unreadable as a file
  const struct {
    std::string path;
    std::string problem;
  } cases[] = {
      {damaged, "ignoring the settings file " + damaged + ": line 2: bad value 'loud' for volume; using the defaults"},
      {folder, "cannot read the settings file " + folder + ": Is a directory; using the defaults"},
  };
  for (const auto& c : cases) {
    std::string problem;
    EXPECT_EQ(read_settings(c.path, problem), Settings{}) << c.path;
    EXPECT_EQ(problem, c.problem);
    EXPECT_EQ(problem.find('\n'), std::string::npos);
  }
}

TEST(Settings, AFileThatCannotBeWrittenSaysWhy) {
  EXPECT_NE(write_settings("/dev/null/turfwick/settings", Settings{}), "");
}

TEST(Settings, TheCommandLineWinsOverTheFile) {
  const Settings kept = some_settings();
  platform::sdl::WindowOptions options;
  EXPECT_EQ(platform::sdl::settings_for_run(kept, options), kept);
  options.fullscreen = false;
  options.scale = 2;
  options.volume = 90;
  options.muted = false;
  const Settings live = platform::sdl::settings_for_run(kept, options);
  EXPECT_FALSE(live.fullscreen);
  EXPECT_EQ(live.window_width, 640);
  EXPECT_EQ(live.window_height, 480);
  EXPECT_EQ(live.volume, 90);
  EXPECT_FALSE(live.muted);
  EXPECT_TRUE(live.pause_on_focus_loss);  // not given: the file's
  EXPECT_EQ(live.bindings, kept.bindings);
}
