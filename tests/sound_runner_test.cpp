// The headless runner's --sound-log and --wav.
#include <gtest/gtest.h>

#include "tests/support.h"

using testing_support::read_file;
using testing_support::run_headless;
using testing_support::TempDir;

TEST(SoundRunner, WritesTheLogAndAWavAsLongAsTheRunTheSameEveryTime) {
  std::string first_log, first_wav;
  // Each run gets its own folder, so the second cannot pass by reading files the first left
  // behind.
  for (int run = 0; run < 2; ++run) {
    TempDir dir;
    const auto result = run_headless(dir, "at 10 stop\n", {"--sound-log", "sound.csv", "--wav", "sound.wav"});
    ASSERT_EQ(result.status, 0) << result.err;
    const std::string log = read_file(dir / "sound.csv");
    const std::string wav = read_file(dir / "sound.wav");
    // The header is 23 characters with its line feed. The rows below it are checked only by
    // comparing the runs.
    EXPECT_EQ(log.substr(0, 23), "start,frequency,length\n");
    // From 12:00:00.00 the tenth tick falls 633216 timer counts in: 23403 samples.
    EXPECT_EQ(wav.size(), 44u + 2 * 23403);
    // The first run sets the reference, and the second must match it byte for byte.
    if (run == 0) {
      first_log = log;
      first_wav = wav;
    } else {
      EXPECT_EQ(log, first_log);
      EXPECT_EQ(wav, first_wav);
    }
  }
}
