// The SDL audio device: SDL's disk driver records what a real device would
// play, faster than real time; a device that will not open leaves the game
// silent with the same timing.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <thread>

#include "platform/sdl/audio.h"
#include "platform/services.h"
#include "platform/sound/music_state.h"
#include "platform/sound/sound_queue.h"
#include "platform/sound/sound_stream.h"
#include "platform/sound/square_wave.h"
#include "tests/sound_log_rows.h"
#include "tests/support.h"

using testing_support::player_ticks_in_counts;
using testing_support::TempDir;
using testing_support::VirtualRun;

namespace {

// Sets SDL's audio driver for one test.
class AudioDriver {
 public:
  AudioDriver(const char* name, const std::filesystem::path& file = {}) {
    setenv("SDL_AUDIODRIVER", name, 1);
    setenv("SDL_DISKAUDIOFILE", file.c_str(), 1);
    setenv("SDL_DISKAUDIODELAY", "1", 1);  // a buffer every millisecond
  }
  ~AudioDriver() {
    unsetenv("SDL_AUDIODRIVER");
    unsetenv("SDL_DISKAUDIOFILE");
    unsetenv("SDL_DISKAUDIODELAY");
  }
};

std::vector<std::int16_t> raw_samples(const std::filesystem::path& file) {
  const std::string bytes = testing_support::read_file(file);
  std::vector<std::int16_t> samples(bytes.size() / 2);
  std::memcpy(samples.data(), bytes.data(), samples.size() * 2);
  return samples;
}

TEST(SoundDevice, PlaysAQueuedToneAtItsFrequencyForItsLength) {
  TempDir dir;
  const auto file = dir / "device.raw";
  AudioDriver driver("disk", file);
  VirtualRun run;
  music_state.mode = MusicMode::background;
  platform::sdl::start_audio();
  sound_tone(1000, 1.0f);  // 33 player ticks: 2497 samples
  sound_tone(0, 1.0f);
  sound_tone(2000, 1.0f);
  // Wait for the driver to write well past the three tones (it may take a
  // moment to start), then close the device.
  std::error_code no_file;
  for (int tries = 0; tries < 10'000 && std::filesystem::file_size(file, no_file) < 2 * 30'000; ++tries)
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  EXPECT_TRUE(platform::sdl::stop_audio());

  const auto samples = raw_samples(file);
  std::size_t first = 0;
  while (first < samples.size() && samples[first] == 0) ++first;
  ASSERT_LT(first + 7493, samples.size());
  auto count = [&](std::size_t from, std::size_t to, auto wanted) {
    return std::count_if(samples.begin() + from, samples.begin() + to, wanted);
  };
  auto loud = [](std::int16_t sample) { return std::abs(sample) == platform::square_wave_amplitude; };
  auto quiet = [](std::int16_t sample) { return sample == 0; };
  EXPECT_EQ(count(first, first + 2497, loud), 2497);
  EXPECT_EQ(count(first + 2497, first + 4995, quiet), 4995 - 2497);
  EXPECT_EQ(count(first + 4995, first + 7493, loud), 7493 - 4995);
  EXPECT_EQ(count(first + 7493, samples.size(), quiet), static_cast<long>(samples.size() - first - 7493));
  int half_periods = 0;
  for (std::size_t i = first + 1; i < first + 2497; ++i) half_periods += samples[i] != samples[i - 1];
  EXPECT_EQ(half_periods, 2 * 1000 * 2496 / 44100);
}

// In silence the device sleeps instead of asking for samples every 6 ms
// (SDL's dummy driver takes them in real time, as a sound card does); the
// next tone wakes it. (The stream's own tests show that tone sample-exact,
// the lag after the buffer being filled.)
TEST(SoundDevice, SleepsInSilenceUntilTheNextTone) {
  AudioDriver driver("dummy");
  VirtualRun run;
  music_state.mode = MusicMode::background;
  const std::uint64_t first = platform::sdl::audio_buffers_given();
  platform::sdl::start_audio();
  sound_tone(1000, 1.0f);
  const auto given = [&] { return platform::sdl::audio_buffers_given() - first; };
  const auto wait_for = [&](std::uint64_t buffers) {
    for (int tries = 0; tries < 60'000 && given() < buffers; ++tries)
      std::this_thread::sleep_for(std::chrono::milliseconds(1));
    return given();
  };
  // The tone and a second of silence, in buffers of 256 samples.
  const std::uint64_t awake = (platform::stream_lag_samples + 2497 + platform::idle_after_samples) / 256 + 1;
  ASSERT_GE(wait_for(awake), awake);
  std::this_thread::sleep_for(std::chrono::milliseconds(300));
  const std::uint64_t asleep = given();
  std::this_thread::sleep_for(std::chrono::milliseconds(1500));
  EXPECT_LE(given() - asleep, 3u) << "asked for samples while silent (awake it asks 170 times a second)";
  const std::uint64_t before = given();
  sound_tone(2000, 1.0f);
  EXPECT_GE(wait_for(before + 20), before + 20) << "the tone did not wake it";
  EXPECT_TRUE(platform::sdl::stop_audio());
}

TEST(SoundDevice, APausedDeviceGoesOnFromTheSampleWhereItStoppedAtTheLevelSet) {
  TempDir dir;
  const auto file = dir / "device.raw";
  AudioDriver driver("disk", file);
  VirtualRun run;
  music_state.mode = MusicMode::background;
  platform::sdl::set_audio_level(50);
  platform::sdl::start_audio();
  platform::keep_played_entries();
  sound_tone(1000, 20.0f);  // about 1.1 s: time enough to pause in it on a busy machine
  ASSERT_EQ(platform::played_entries().size(), 1u);
  const auto& tone = platform::played_entries()[0];
  const auto tone_samples = static_cast<std::size_t>(platform::sample_at(tone.end - tone.start));
  std::error_code no_file;
  auto wait_for_samples = [&](std::uintmax_t count) {
    for (int tries = 0; tries < 10'000 && std::filesystem::file_size(file, no_file) < 2 * count; ++tries)
      std::this_thread::sleep_for(std::chrono::milliseconds(1));
  };
  wait_for_samples(3'000);  // into the tone
  platform::sdl::pause_audio(true);
  std::this_thread::sleep_for(std::chrono::milliseconds(300));  // the driver writes silence meanwhile
  platform::sdl::pause_audio(false);
  wait_for_samples(std::filesystem::file_size(file, no_file) / 2 + 60'000);
  EXPECT_TRUE(platform::sdl::stop_audio());
  platform::sdl::set_audio_level(100);

  const auto samples = raw_samples(file);
  // Runs of sound: the tone, cut in two by the pause's silence.
  std::vector<std::pair<std::size_t, std::size_t>> runs;
  for (std::size_t i = 0; i < samples.size(); ++i) {
    if (samples[i] == 0) continue;
    if (runs.empty() || runs.back().second != i) runs.emplace_back(i, i);
    runs.back().second = i + 1;
    EXPECT_EQ(std::abs(samples[i]), platform::square_wave_amplitude / 2) << i;
  }
  ASSERT_EQ(runs.size(), 2u);
  EXPECT_EQ(runs[0].second - runs[0].first + runs[1].second - runs[1].first, tone_samples);
  EXPECT_GT(runs[1].first - runs[0].second, 1'000u);  // the pause's silence
  // The wave goes on in step: the half period that the pause cut is finished after it.
  int half_periods = 0;
  for (const auto& [first, end] : runs)
    for (std::size_t i = first + 1; i < end; ++i) half_periods += samples[i] != samples[i - 1];
  half_periods += samples[runs[1].first] != samples[runs[0].second - 1];
  EXPECT_EQ(half_periods, static_cast<int>(2 * 1000 * (tone_samples - 1) / 44100));
}

TEST(SoundDevice, WithoutADeviceTheTimingStaysTheSame) {
  AudioDriver driver("no-such-driver");
  VirtualRun run;
  platform::sdl::start_audio();
  play_music("p64");
  sound_tone(50, 0.2f);
  sound_tone(50, 0.2f);
  EXPECT_EQ(run.host.now(), player_ticks_in_counts(18 + 6));
  EXPECT_TRUE(platform::sdl::stop_audio());
}

}  // namespace
