// A recording whatever happens to it: a disk that fills in the middle of a
// line leaves it at its last whole line, said once, and the runner replays
// it to that moment; a second recorder of the same file is refused while the
// first records.
#include <gtest/gtest.h>

#include <unistd.h>

#include <filesystem>
#include <string>
#include <vector>

#include "platform/files/recording_file.h"
#include "tests/small_disk.h"
#include "tests/support.h"

using testing_support::read_file;
using testing_support::run_headless;
using testing_support::SmallDisk;
using testing_support::TempDir;

TEST(RecordingFile, AFullDiskLeavesItAtItsLastWholeLineWhichTheRunnerReplays) {
  TempDir dir;
  SmallDisk disk(dir / "disk", "64k");
  if (!disk.mounted()) GTEST_SKIP() << "only root mounts a tmpfs";
  const std::string path = (dir / "disk/session.txt").string();
  std::vector<std::string> told;
  platform::RecordingFile recording(path, "a test", 0, [&](const std::string& line) { told.push_back(line); });
  disk.fill();
  // Lines of many keys, so that one is torn where the disk ends.
  const std::vector<std::string> keys(37, "a");
  std::int64_t tick = 1;
  for (; tick < 5000 && told.empty(); ++tick) recording.keys(tick, std::nullopt, keys);
  for (int more = 0; more < 10; ++more) recording.keys(tick++, std::nullopt, keys);
  recording.stop(tick);
  ASSERT_EQ(told.size(), 1u);
  EXPECT_NE(told[0].find("No space left on device"), std::string::npos) << told[0];
  EXPECT_NE(told[0].find("goes on unrecorded"), std::string::npos) << told[0];
  const std::string text = read_file(path);
  ASSERT_FALSE(text.empty());
  EXPECT_EQ(text.back(), '\n');
  const auto last_line = text.substr(text.rfind('\n', text.size() - 2) + 1);
  ASSERT_TRUE(last_line.starts_with("at ")) << last_line;
  const std::int64_t last_tick = std::stoll(last_line.substr(3));
  const auto replay = run_headless(dir, text, {"--max-ticks", std::to_string(last_tick + 5)});
  EXPECT_EQ(replay.status, 3) << replay.err;  // every line ran, and the run went on past them
  EXPECT_EQ(replay.err.find("never ran"), std::string::npos) << replay.err;
}

TEST(RecordingFile, ASecondRecorderOfTheSameFileIsRefusedWhileTheFirstRecords) {
  TempDir dir;
  const std::string path = (dir / "session.txt").string();
  {
    platform::RecordingFile first(path, "a test", 0, {});
    first.keys(3, std::nullopt, {"a"});
    try {
      platform::RecordingFile second(path, "a test", 0, {});
      ADD_FAILURE() << "a second recorder took the file";
    } catch (const platform::ProgramEnd& end) {
      EXPECT_EQ(end.status, 1);
      EXPECT_NE(end.message.find("another program is recording to it"), std::string::npos) << end.message;
    }
    first.stop(4);
  }
  const std::string text = read_file(path);
  EXPECT_NE(text.find("at 3 key a\nat 4 stop\n"), std::string::npos) << text;
  // Once the first has ended, the file may be recorded again.
  platform::RecordingFile again(path, "a test", 0, {});
  EXPECT_EQ(read_file(path).find("at 3 key"), std::string::npos);
}
