// Bad input to the headless runner: what it cannot read, cannot write, does
// not understand or cannot hold is refused with a clear message and status 2
// (before anything runs) or 1 (during the run), and no file is left
// half-written.
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "tests/support.h"

using testing_support::headless_command;
using testing_support::printable;
using testing_support::read_file;
using testing_support::run_headless;
using testing_support::run_shell;
using testing_support::sanitized;
using testing_support::TempDir;

namespace {

namespace fs = std::filesystem;

// Files the runner writes half and then renames: none may be left.
int leftover_parts(const fs::path& folder) {
  // The walk goes into subfolders, so a part file left in folder/ counts as well. A name matches
  // when it holds .part anywhere, and each match adds its bool as 1.
  int parts = 0;
  for (const auto& entry : fs::recursive_directory_iterator(folder))
    parts += entry.path().filename().string().find(".part") != std::string::npos;
  return parts;
}

// A script of the given size in bytes, one stop after another.
void write_script_of_size(const fs::path& path, std::size_t bytes) {
  std::ofstream out(path, std::ios::binary);
  const std::string line = "at 0 stop # padding to make the script large\n";
  // Only whole lines of 45 bytes are written, so the size is rounded up and never falls short: 100
  // bytes asked for gives three lines, 135 bytes.
  for (std::size_t written = 0; written < bytes; written += line.size()) out << line;
}

}  // namespace

TEST(RunnerFaults, AScriptItCannotReadOrThatIsNoRegularFileIsRefusedAtOnceWithStatus2) {
  TempDir dir;
  fs::create_directory(dir / "folder");
  ASSERT_EQ(mkfifo((dir / "fifo").c_str(), 0600), 0);  // nobody writes it: reading would wait forever
  // The link leads to a device that never runs out of bytes. The message expected below is about
  // the device, so the script's path is judged by what the link leads to.
  fs::create_symlink("/dev/zero", dir / "zero");
  std::ofstream(dir / "locked.txt") << "at 0 stop\n";
  fs::permissions(dir / "locked.txt", fs::perms::none);
  const struct {
    const char* script;
    const char* message;
  } cases[] = {
      {"folder", "cannot read folder: a folder, not a regular file"},
      {"fifo", "cannot read fifo: a FIFO, not a regular file"},
      {"zero", "cannot read zero: a device, not a regular file"},
      {"locked.txt", "cannot read locked.txt: Permission denied"},
  };
  for (const auto& c : cases) {
    if (std::string(c.script) == "locked.txt" && geteuid() == 0) continue;  // root reads it all the same
    // Should the runner block on the FIFO or read the device without end, timeout stops it and
    // gives 124, so the case fails on its status instead of hanging the suite.
    const auto result = run_shell(dir, "timeout 10 " + headless_command + " " + c.script);
    EXPECT_EQ(result.status, 2) << c.script;
    EXPECT_NE(result.err.find(c.message), std::string::npos) << result.err;
  }
}

TEST(RunnerFaults, OutputItCannotWriteEndsTheRunWithStatus1AndLeavesNothingHalfWritten) {
  // The first case fails in mid-script: tick 1 has written its file, tick 2 names a folder that
  // does not exist, and tick 3 must not be reached. The second fails on a file given as an option.
  const struct {
    const char* script;
    std::vector<std::string> arguments;
    const char* message;
  } cases[] = {
      {"at 1 state first.json\nat 2 palette folder/missing/palette.txt\nat 3 state never.json\n", {},
       "cannot write folder/missing/palette.txt: No such file or directory"},
      {"at 1 state first.json\nat 4 stop\n", {"--sound-log", "missing/sound.csv"},
       "cannot write missing/sound.csv: No such file or directory"},
  };
  for (const auto& c : cases) {
    // Each case has a folder of its own, so a first.json from the case before cannot satisfy the
    // checks.
    TempDir dir;
    // This folder exists but its subfolder "missing" does not. The runner must not make the
    // subfolder to get its file written, which the emptiness check at the end of the loop shows.
    fs::create_directory(dir / "folder");
    const auto result = run_headless(dir, c.script, c.arguments);
    EXPECT_EQ(result.status, 1) << c.message;
    EXPECT_NE(result.err.find(c.message), std::string::npos) << result.err;
    EXPECT_EQ(leftover_parts(dir.path()), 0) << c.message;
    // What was written before the failure is whole; nothing runs after it.
    const std::string first = read_file(dir / "first.json");
    // A state file ends with its closing brace and a newline, so a file cut short shows in its
    // last two bytes.
    EXPECT_EQ(first.substr(first.size() - 2), "}\n") << c.message;
    EXPECT_FALSE(fs::exists(dir / "never.json")) << c.message;
    EXPECT_TRUE(fs::is_empty(dir / "folder")) << c.message;
  }
}

TEST(RunnerFaults, TicksOutOfRangeAreRefusedWithTheirLine) {
  // The first number is beyond 64 bits and must not wrap into the range; the last is one past the
  // limit of 1000000000. A sign, a hexadecimal prefix and an exponent are refused although common
  // number parsers take them.
  const struct {
    const char* line;
    std::vector<std::string> arguments;
    const char* message;
  } cases[] = {
      {"at 99999999999999999999 stop", {}, "tick '99999999999999999999' is not a whole number from 0 to 1000000000"},
      {"at +5 stop", {}, "tick '+5' is not a whole number"},
      {"at 0x10 stop", {}, "tick '0x10' is not a whole number"},
      {"at 1e3 stop", {}, "tick '1e3' is not a whole number"},
      {"at 1000000001 stop", {}, "tick '1000000001' is not a whole number from 0 to 1000000000"},
  };
  for (const auto& c : cases) {
    TempDir dir;
    const auto result = run_headless(dir, std::string("at 0 state early.json\n") + c.line + "\n", c.arguments);
    EXPECT_EQ(result.status, 2) << c.line;
    EXPECT_NE(result.err.find("script.txt:2: "), std::string::npos) << result.err;
    EXPECT_NE(result.err.find(c.message), std::string::npos) << result.err;
    EXPECT_FALSE(fs::exists(dir / "early.json")) << c.line;
  }
}

TEST(RunnerFaults, TheScriptsWordsInAMessageAreEscapedAndCutShort) {
  // The length 10 keeps the bytes after the NUL, where a plain literal would end at "st". In the
  // last case 100 letters are cut to 40, with the dots outside the quotes and the newline right
  // after them.
  const struct {
    std::string line, shown;
  } cases[] = {
      {std::string("at 1 st\0op", 10), "unknown command 'st\\x00op'"},
      {"at 1 key \x1b[31mred", "unknown key name '\\x1b[31mred'"},
      {"\xff\xfe at 1 stop", "found '\\xff\\xfe'"},
      {"at 1 " + std::string(100, 'x'), "unknown command '" + std::string(40, 'x') + "'...\n"},
  };
  for (const auto& c : cases) {
    TempDir dir;
    const auto result = run_headless(dir, c.line + "\n");
    EXPECT_EQ(result.status, 2) << c.shown;
    EXPECT_NE(result.err.find(c.shown), std::string::npos) << result.err;
    EXPECT_TRUE(printable(result.err)) << result.err;
  }
}

TEST(RunnerFaults, AScriptOver64MiBIsRefusedFromAFileAndFromAnEndlessPipe) {
  TempDir dir;
  // 64 MiB is 67108864 bytes; with the 100 added and the last line completed the file has
  // 67108995, just over the limit.
  write_script_of_size(dir / "huge.txt", (64u << 20) + 100);
  // The pipe has no end and no size to ask for beforehand, so the runner must count what it reads
  // and stop by itself. The shell reports the status of the pipeline's last command, which is the
  // runner.
  const struct {
    std::string command;
    const char* message;
  } cases[] = {
      {headless_command + " huge.txt", "cannot read huge.txt: larger than 64 MiB"},
      {"yes 'at 0 key a' | " + headless_command + " -", "cannot read -: larger than 64 MiB"},
  };
  for (const auto& c : cases) {
    const auto result = run_shell(dir, c.command);
    EXPECT_EQ(result.status, 2) << c.command;
    EXPECT_NE(result.err.find(c.message), std::string::npos) << result.err;
  }
}

TEST(RunnerFaults, AScriptTooLargeForMemoryIsRefusedNotACrash) {
  if (sanitized) GTEST_SKIP() << "an address-space limit leaves a sanitizer no room";
  TempDir dir;
  {
    // Thirty million key names on one line: well over a gigabyte once read.
    std::ofstream out(dir / "keys.txt", std::ios::binary);
    out << "at 0 key";
    // Two bytes a name make a file of about 60 MB, below the 64 MiB limit, so the refusal has to
    // come from memory and not from the size check.
    for (int i = 0; i < 30'000'000; ++i) out << " a";
    out << "\nat 1 stop\n";
  }
  // The limit is in KiB, about 614 MB: room for the file's bytes but not for the names once read.
  // With && the runner does not start at all if the limit cannot be set.
  const auto result = run_shell(dir, "ulimit -v 600000 && " + headless_command + " keys.txt");
  EXPECT_EQ(result.status, 2);
  EXPECT_NE(result.err.find("keys.txt: not enough memory to read the script"), std::string::npos) << result.err;
}
