// The window program's settings file: read back, damaged lines named and
// skipped, a change written with every other line kept, and never a file
// that could not be read, a read-only one, a link to a device or a FIFO;
// two programs changing it at once keep each other's values.
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>

#include "platform/sdl/settings.h"
#include "platform/sdl/window_controls.h"
#include "tests/support.h"

using platform::sdl::change_settings;
using platform::sdl::parse_settings;
using platform::sdl::read_settings;
using platform::sdl::Settings;
using testing_support::printable;
using testing_support::read_file;
using testing_support::TempDir;

namespace fs = std::filesystem;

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

// Takes its settings by value, so the caller's copy stays unchanged and can serve as the state
// before the change.
Settings with_volume(Settings settings, int volume) {
  settings.volume = volume;
  return settings;
}

}  // namespace

TEST(Settings, ANewFileHoldsTheChangeAndIsReadBack) {
  TempDir dir;
  const std::string path = (dir / "config/turfwick/settings").string();  // the folders are made
  ASSERT_EQ(change_settings(path, Settings{}, some_settings()), "");
  std::string problem;
  Settings expected = some_settings();
  expected.bindings.clear();  // the window never changes a binding
  EXPECT_EQ(read_settings(path, problem), expected);
  EXPECT_EQ(problem, "");
  // Nothing but the file is left beside it.
  int files = 0;
  // A temporary or lock file left in the folder would raise the count to 2.
  for (const auto& entry : fs::directory_iterator(dir / "config/turfwick")) files += entry.exists();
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
  // One text holds the loose forms that must pass: blank lines, spaces around the '=' or none, a
  // carriage return before the newline, a key name with a space in it, and a last line without a
  // newline.
  const auto parsed = parse_settings(
      "# a comment\n\n  fullscreen = yes \nwindow=640x480\r\nvolume = 0\nmute = no\npause-on-focus-loss = yes\n"
      "mark-ball = yes\nbind a = left\nbind Keypad 9 = pgup");
  ASSERT_TRUE(parsed.damaged.empty());
  EXPECT_TRUE(parsed.settings.fullscreen);
  EXPECT_EQ(parsed.settings.window_width, 640);
  EXPECT_EQ(parsed.settings.window_height, 480);
  EXPECT_EQ(parsed.settings.volume, 0);
  EXPECT_TRUE(parsed.settings.pause_on_focus_loss);
  EXPECT_TRUE(parsed.settings.mark_ball);
  EXPECT_EQ(parsed.settings.bindings, (std::vector<std::pair<std::string, std::string>>{{"a", "left"}, {"Keypad 9", "pgup"}}));
}

TEST(Settings, ADamagedLineIsNamedAndSkippedAndTheRestKept) {
  const struct {
    const char* text;
    const char* damaged;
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
      {"\x1b[2J = 1\n", "line 1: unknown setting '\\x1b[2J'"},
  };
  // The damaged text stands between two good lines, so both the one before it and the one after it
  // must still take effect.
  for (const auto& c : cases) {
    const auto parsed = parse_settings(std::string("mute = yes\n") + c.text + "volume = 40\n");
    ASSERT_EQ(parsed.damaged.size(), 1u) << c.text;
    // One line later, for the line put before it.
    std::string expected = c.damaged;
    expected[5] = static_cast<char>(expected[5] + 1);
    EXPECT_EQ(parsed.damaged[0], expected) << c.text;
    EXPECT_TRUE(parsed.settings.muted) << c.text;
    EXPECT_EQ(parsed.settings.volume, 40) << c.text;
  }
}

TEST(Settings, ProblemsAreOneEscapedLineNamingTheFirstDamagedLinesAndCountingTheRest) {
  TempDir dir;
  const std::string path = (dir / "settings").string();
  std::string text = "volume = 40\n";
  // The damaged lines are 2 to 5001: three are named and 5000 - 3 = 4997 are counted. At five
  // bytes each they make about 25 KB; a much longer loop would pass the 64 KiB above which the
  // whole file is refused.
  for (int i = 0; i < 5000; ++i) text += "\x1b[2J\n";
  std::ofstream(path, std::ios::binary) << text;
  std::string problem;
  EXPECT_EQ(read_settings(path, problem).volume, 40);
  EXPECT_EQ(problem, "the settings file " + path +
                         ": line 2 has no '=', line 3 has no '=', line 4 has no '=' and 4997 more damaged lines;"
                         " skipped, the rest kept");
}

// Each case a file (or what stands in its place), a change made in the
// window, and what the file must hold after it.
TEST(Settings, AChangeKeepsEveryOtherLineAndNeverReplacesWhatCouldNotBeRead) {
  const std::string kept_text =
      "# my own comment\nvolume = 40\ncolour = red\nvolume = loud\nbind Q = home\nmute = yes";
  enum class Stands { file, folder, link_to_dev_zero, link_to_fifo, huge_file, read_only };
  const struct {
    const char* name;
    Stands stands;
    std::string read_problem;    // part of the line at the start, empty for none
    std::string change_problem;  // part of the line of the change, empty when it is written
    std::string after;           // the file's text after the change, for a file
  } cases[] = {
      {"a damaged line kept through a change", Stands::file, "line 3: unknown setting 'colour', line 4: bad value",
       "", "# my own comment\nvolume = 40\ncolour = red\nvolume = 70\nbind Q = home\nmute = yes\n"},
      {"a folder", Stands::folder, "a folder, not a regular file", "a folder, not a regular file", ""},
      {"a link to /dev/zero", Stands::link_to_dev_zero, "a device, not a regular file",
       "a device, not a regular file", ""},
      {"a link to a FIFO", Stands::link_to_fifo, "a FIFO, not a regular file", "a FIFO, not a regular file", ""},
      {"a file of 100 MB", Stands::huge_file, "larger than 64 KiB", "larger than 64 KiB", ""},
      {"a read-only file", Stands::read_only, "line 3", "read-only, left as it is", kept_text},
  };
  for (const auto& c : cases) {
    TempDir dir;
    const fs::path path = dir / "settings";
    switch (c.stands) {
      case Stands::file:
      case Stands::read_only:
        std::ofstream(path, std::ios::binary) << kept_text;
        // Set after the text is written, since an owner without write permission could not open
        // the file for writing.
        if (c.stands == Stands::read_only) fs::permissions(path, fs::perms::owner_read | fs::perms::group_read);
        break;
      case Stands::folder:
        fs::create_directory(path);
        break;
      case Stands::link_to_dev_zero:
        // A read to the end of /dev/zero never finishes, so the kind of file has to be found out
        // before its content is read.
        fs::create_symlink("/dev/zero", path);
        break;
      case Stands::link_to_fifo:
        // A plain open of a FIFO for reading blocks until someone opens it for writing, and nobody
        // does here, so it would hang the test. The link's target "fifo" is relative and resolves
        // in the link's own folder.
        ASSERT_EQ(mkfifo((dir / "fifo").c_str(), 0600), 0);
        fs::create_symlink("fifo", path);
        break;
      case Stands::huge_file:
        std::ofstream(path, std::ios::binary) << kept_text;
        // Grows the file past its text with zero bytes; it must be refused for its size although
        // it begins with readable settings.
        fs::resize_file(path, 100'000'000);
        break;
    }
    // symlink_status looks at the link itself, so a link replaced by a regular file is noticed
    // below.
    const auto status_before = fs::symlink_status(path);
    std::string problem;
    const Settings kept = read_settings(path.string(), problem);
    EXPECT_NE(problem.find(c.read_problem), std::string::npos) << c.name << ": " << problem;
    EXPECT_TRUE(printable(problem)) << c.name;
    // The change is tried even after a failed read, with whatever settings that read returned;
    // writing them out would destroy what stands at the path.
    const std::string changed = change_settings(path.string(), kept, with_volume(kept, 70));
    if (c.change_problem.empty()) {
      EXPECT_EQ(changed, "") << c.name;
    } else {
      EXPECT_NE(changed.find(c.change_problem), std::string::npos) << c.name << ": " << changed;
    }
    EXPECT_EQ(fs::symlink_status(path).type(), status_before.type()) << c.name;
    // An empty text means there is nothing to compare, which also keeps read_file away from the
    // device and the FIFO.
    if (!c.after.empty()) {
      EXPECT_EQ(read_file(path), c.after) << c.name;
    }
    if (c.stands == Stands::huge_file) {
      EXPECT_EQ(fs::file_size(path), 100'000'000u) << c.name;
    }
  }
}

TEST(Settings, TwoProgramsChangingTheFileAtOnceKeepEachOthersValues) {
  TempDir dir;
  const std::string path = (dir / "settings").string();
  std::ofstream(path) << "volume = 50\nmute = no\n";
  std::string problem;
  // Both read before either writes, so the second still holds mute as off. Its change of the
  // volume must not put that old value back; the settings before and after, both handed to
  // change_settings, tell which value this program really changed.
  const Settings first = read_settings(path, problem), second = read_settings(path, problem);
  Settings first_muted = first;
  first_muted.muted = true;
  ASSERT_EQ(change_settings(path, first, first_muted), "");
  ASSERT_EQ(change_settings(path, second, with_volume(second, 90)), "");
  const Settings both = read_settings(path, problem);
  EXPECT_TRUE(both.muted);
  EXPECT_EQ(both.volume, 90);
}

TEST(Settings, TheCommandLineWinsOverTheFile) {
  const Settings kept = some_settings();
  platform::sdl::WindowOptions options;
  EXPECT_EQ(platform::sdl::settings_for_run(kept, options), kept);
  // A given false must count as given: it turns off what the file turned on, while an option left
  // out keeps the file's value.
  options.fullscreen = false;
  // The scale replaces the kept 1000x700: 2 gives 640x480, twice 320x240, although the game's
  // picture has 200 rows.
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
