// The headless runner as a person's tool: its command line, its scripts, the
// files it writes and its exit statuses.
#include <gtest/gtest.h>

#include <sys/wait.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>

#include "platform/script/script.h"
#include "tests/support.h"

using testing_support::read_file;
using testing_support::run_headless;
using testing_support::TempDir;

namespace {

// Runs the headless program as a separate process in a temporary folder and judges it by its exit
// status, its error text and the files it leaves. The statuses seen here are 0 for a clean stop, 1
// for a file that cannot be written, 2 for a refused command line or script, 3 when the ticks run
// out and 4 when script lines never ran. The last test calls the key-name lookup directly.
std::size_t count_lines(const std::string& text) { return std::count(text.begin(), text.end(), '\n'); }

}  // namespace

// The script is valid and would write shot.png at tick 0, so the missing file proves that the
// options are checked before anything runs. The last case counts as a second script because
// run_headless already passes one.
TEST(HeadlessRunner, RefusesABadCommandLineBeforeRunning) {
  const struct {
    std::vector<std::string> arguments;
    const char* message;
  } cases[] = {
      {{"--frobnicate"}, "unknown option --frobnicate"},
      {{"--start", "25:00:00"}, "--start takes a time of day"},
      {{"--start", "12:00"}, "--start takes a time of day"},
      {{"--max-ticks", "-1"}, "--max-ticks takes a whole number"},
      {{"--max-ticks", "12x"}, "--max-ticks takes a whole number"},
      {{"other-script.txt"}, "more than one script given"},
  };
  for (const auto& c : cases) {
    TempDir dir;
    const auto result = run_headless(dir, "at 0 snapshot shot.png\n", c.arguments);
    EXPECT_EQ(result.status, 2) << c.message;
    EXPECT_NE(result.err.find(c.message), std::string::npos) << result.err;
    EXPECT_FALSE(std::filesystem::exists(dir / "shot.png"));
  }
}

TEST(HeadlessRunner, RefusesABadScriptWithItsLineAndWritesNothing) {
  const struct {
    const char* line;
    const char* message;
  } cases[] = {
      {"at 5 dance", "unknown command 'dance'"},
      {"at -1 stop", "tick '-1' is not a whole number from 0 to 1000000000"},
      {"at 1000000001 stop", "tick '1000000001' is not a whole number"},
      {"at five stop", "tick 'five' is not a whole number"},
      {"at 3 key", "'key' needs at least one key name"},
      {"at 3 key enter shift", "unknown key name 'shift'"},
      {"at 3 key char:0", "unknown key name 'char:0'"},
      {"at 3 key scan:256", "unknown key name 'scan:256'"},
      {"at 3 snapshot", "'snapshot' needs exactly one file name"},
      {"at 3 state a.json b.json", "'state' needs exactly one file name"},
      {"at 3 stop now", "'stop' takes nothing after it"},
      {"press enter", "expected 'at TICK COMMAND'"},
  };
  for (const auto& c : cases) {
    TempDir dir;
    const std::string script = "# a comment\n\nat 0 snapshot early.png\n" + std::string(c.line) + "\n";
    const auto result = run_headless(dir, script);
    EXPECT_EQ(result.status, 2) << c.line;
    EXPECT_NE(result.err.find("script.txt:4: "), std::string::npos) << result.err;
    EXPECT_NE(result.err.find(c.message), std::string::npos) << result.err;
    EXPECT_FALSE(std::filesystem::exists(dir / "early.png")) << c.line;
  }
}

TEST(HeadlessRunner, RefusesAScriptItCannotRead) {
  TempDir dir;
  // Built by hand because run_headless supplies a script that exists. The single quotes keep a
  // path with blanks in one piece for the shell, and the error output goes to a file so that it
  // can be read afterwards.
  const std::string command =
      "'" TURFWICK_HEADLESS "' '" + (dir / "no-such-script").string() + "' 2>'" + (dir / "err").string() + "'";
  const int raw = std::system(command.c_str());
  // std::system returns a wait status, not the exit code itself, so the code has to be taken out
  // of it.
  EXPECT_EQ(WEXITSTATUS(raw), 2);
  EXPECT_NE(read_file(dir / "err").find("cannot read"), std::string::npos);
}

TEST(HeadlessRunner, WritesSnapshotPaletteAndStateAtTheirTicksAndStops) {
  TempDir dir;
  const auto result = run_headless(dir,
                                   "at 2 snapshot shot.png\n"
                                   "at 2 palette palette.txt\n"
                                   "at 3 state state.json\n"
                                   "at 4 stop\n"
                                   "at 9 snapshot never.png\n");
  // The line after the stop never ran: it is named, and the status says so.
  ASSERT_EQ(result.status, 4) << result.err;
  EXPECT_NE(result.err.find("script.txt: line 5 never ran"), std::string::npos) << result.err;

  const std::string png = read_file(dir / "shot.png");
  // A PNG opens with an 8-byte signature and the 25-byte IHDR chunk, 33 bytes together. The check
  // also keeps the fixed offsets below inside the string.
  ASSERT_GT(png.size(), 33u);
  EXPECT_EQ(png.substr(1, 3), "PNG");
  EXPECT_EQ(png.substr(12, 4), "IHDR");
  // The IHDR data starts at byte 16 with a 4-byte width and a 4-byte height, which puts the bit
  // depth at 24 and the colour type at 25.
  EXPECT_EQ(static_cast<unsigned char>(png[24]), 8);  // bit depth
  EXPECT_EQ(static_cast<unsigned char>(png[25]), 3);  // colour type: indexed
  EXPECT_NE(png.find("PLTE"), std::string::npos);

  const std::string palette = read_file(dir / "palette.txt");
  // Only newlines are counted, so the last of the 256 lines has to end with one as well.
  EXPECT_EQ(count_lines(palette), 256u);
  EXPECT_EQ(palette.substr(0, 6), "0 0 0 ");

  const std::string state = read_file(dir / "state.json");
  EXPECT_NE(state.find("\"random_state\": 327680"), std::string::npos) << state;
  EXPECT_NE(state.find("\"screen\": "), std::string::npos);
  EXPECT_NE(state.find("\"side1_score\": "), std::string::npos);
  EXPECT_NE(state.find("\"centre_probes\": ["), std::string::npos);

  EXPECT_FALSE(std::filesystem::exists(dir / "never.png"));
}

// The limit is inclusive: with 50 ticks allowed, a command at tick 50 is carried out. Status 3
// comes from the script having no stop.
TEST(HeadlessRunner, EndsWithStatusThreeWhenTheTicksRunOut) {
  TempDir dir;
  const auto result = run_headless(dir, "at 50 snapshot last.png\n", {"--max-ticks", "50"});
  EXPECT_EQ(result.status, 3);
  EXPECT_NE(result.err.find("--max-ticks"), std::string::npos) << result.err;
  EXPECT_TRUE(std::filesystem::exists(dir / "last.png"));  // tick 50 itself still runs
}

TEST(HeadlessRunner, AFileItCannotWriteEndsTheRunWithItsPathAndLeavesNothing) {
  TempDir dir;
  const auto result = run_headless(dir, "at 1 snapshot missing/folder/shot.png\nat 5 stop\n");
  EXPECT_EQ(result.status, 1);
  EXPECT_NE(result.err.find("cannot write missing/folder/shot.png"), std::string::npos) << result.err;
  std::size_t files = 0;
  // Looks for partly written files by the .part in their names. The iterator does not go into
  // subfolders, so this covers the temporary folder itself.
  for (const auto& entry : std::filesystem::directory_iterator(dir.path()))
    files += entry.path().filename().string().find(".part") != std::string::npos;
  EXPECT_EQ(files, 0u);
}

// Both runs need the same explicit start time as well as the same script, and the picture and
// state must then match byte for byte. The two commands at tick 300 also show that one tick can
// hold several.
TEST(HeadlessRunner, SameScriptSameStartSameFiles) {
  const std::string script =
      "at 0 key down\nat 30 key enter\nat 60 key enter\nat 300 snapshot shot.png\nat 300 state state.json\nat 301 stop\n";
  TempDir first, second;
  ASSERT_EQ(run_headless(first, script, {"--start", "23:59:50.00"}).status, 0);
  ASSERT_EQ(run_headless(second, script, {"--start", "23:59:50.00"}).status, 0);
  EXPECT_EQ(read_file(first / "shot.png"), read_file(second / "shot.png"));
  EXPECT_EQ(read_file(first / "state.json"), read_file(second / "state.json"));
}

TEST(ScriptKeys, NamesGiveTheKeyTextsOfTheKeyboard) {
  using platform::key_from_name;
  // Made by count because a plain "\0" literal would convert to an empty string. Keys without a
  // character are two characters long, this zero and then the scan code, so "up" is 0 followed by
  // 72.
  const std::string zero(1, '\0');
  EXPECT_EQ(key_from_name("enter"), "\r");
  EXPECT_EQ(key_from_name("esc"), "\x1b");
  EXPECT_EQ(key_from_name("space"), " ");
  EXPECT_EQ(key_from_name("home"), zero + char(71));
  EXPECT_EQ(key_from_name("up"), zero + char(72));
  EXPECT_EQ(key_from_name("pgup"), zero + char(73));
  EXPECT_EQ(key_from_name("left"), zero + char(75));
  EXPECT_EQ(key_from_name("right"), zero + char(77));
  EXPECT_EQ(key_from_name("end"), zero + char(79));
  EXPECT_EQ(key_from_name("down"), zero + char(80));
  EXPECT_EQ(key_from_name("pgdn"), zero + char(81));
  // A single character names itself; char: and scan: reach the other keys by number, giving one
  // character and two characters in turn.
  EXPECT_EQ(key_from_name("q"), "q");
  EXPECT_EQ(key_from_name("char:200"), std::string(1, char(200)));
  EXPECT_EQ(key_from_name("scan:59"), zero + char(59));
  // An unknown name gives no value, not an empty key. That key is still reachable as scan:59.
  EXPECT_EQ(key_from_name("F1"), std::nullopt);
}
