// What the player sounds: the runner's log and WAV, and the stream an audio
// device plays.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <thread>

#include "platform/pacing.h"
#include "platform/services.h"
#include "platform/sound/music_state.h"
#include "platform/sound/sound_queue.h"
#include "platform/sound/sound_recording.h"
#include "platform/sound/sound_stream.h"
#include "platform/sound/square_wave.h"
#include "tests/sound_log_rows.h"
#include "tests/support.h"

using testing_support::player_ticks_in_counts;
using testing_support::VirtualRun;

namespace {

const char* const jingle = "t120msmbo4l64c4c4o5c3";

std::uint32_t little_endian(const std::string& bytes, std::size_t at, int size) {
  std::uint32_t value = 0;
  for (int byte = size - 1; byte >= 0; --byte) value = value << 8 | static_cast<unsigned char>(bytes[at + byte]);
  return value;
}

std::vector<std::int16_t> wav_samples(const std::string& wav) {
  EXPECT_EQ(wav.substr(0, 4), "RIFF");
  EXPECT_EQ(little_endian(wav, 4, 4), wav.size() - 8);
  EXPECT_EQ(wav.substr(8, 8), "WAVEfmt ");
  EXPECT_EQ(little_endian(wav, 20, 2), 1u);      // PCM
  EXPECT_EQ(little_endian(wav, 22, 2), 1u);      // mono
  EXPECT_EQ(little_endian(wav, 24, 4), 44100u);  // samples a second
  EXPECT_EQ(little_endian(wav, 34, 2), 16u);     // bits a sample
  EXPECT_EQ(wav.substr(36, 4), "data");
  EXPECT_EQ(little_endian(wav, 40, 4), wav.size() - 44);
  std::vector<std::int16_t> samples((wav.size() - 44) / 2);
  for (std::size_t i = 0; i < samples.size(); ++i)
    samples[i] = static_cast<std::int16_t>(little_endian(wav, 44 + 2 * i, 2));
  return samples;
}

// Where the wave changes between samples first and end: its half periods.
int sign_changes(const std::vector<std::int16_t>& samples, std::size_t first, std::size_t end) {
  int changes = 0;
  for (std::size_t i = first + 1; i < end; ++i) changes += samples[i] != samples[i - 1];
  return changes;
}

bool silent(const std::vector<std::int16_t>& samples, std::size_t first, std::size_t end) {
  for (std::size_t i = first; i < end; ++i)
    if (samples[i] != 0) return false;
  return true;
}

bool sounding(const std::vector<std::int16_t>& samples, std::size_t first, std::size_t end) {
  for (std::size_t i = first; i < end; ++i)
    if (std::abs(samples[i]) != platform::square_wave_amplitude) return false;
  return true;
}

TEST(SoundLog, HasAHeaderAndOneRowPerEntryStartedInPlayerTicks) {
  VirtualRun run;
  platform::record_sound();
  platform::wait_until(3000, false);  // between player ticks 1 and 2
  play_music("mb p64 p64 p5");
  platform::wait_until(player_ticks_in_counts(20), false);
  // The pause still waiting at the end of the run is not logged.
  EXPECT_EQ(platform::sound_log_csv(), "start,frequency,length\n1,0,18\n19,0,18\n");
}

TEST(SoundLog, IsEmptyUnlessRecording) {
  VirtualRun run;
  play_music("p64");
  EXPECT_EQ(platform::sound_log_csv(), "start,frequency,length\n");
}

TEST(SoundWav, ATonePlaysAtItsFrequencyForItsLength) {
  VirtualRun run;
  platform::record_sound();
  play_music(jingle);
  platform::wait_until_sound_played();
  const auto samples = wav_samples(platform::sound_wav());
  // Samples of player ticks 0, 225, 300, 525, 600, 898 and 997.
  ASSERT_EQ(samples.size(), 75466u);
  EXPECT_TRUE(sounding(samples, 0, 17031));
  EXPECT_TRUE(silent(samples, 17031, 22708));
  EXPECT_TRUE(sounding(samples, 22708, 39739));
  EXPECT_TRUE(silent(samples, 39739, 45416));
  EXPECT_TRUE(sounding(samples, 45416, 67973));
  EXPECT_TRUE(silent(samples, 67973, samples.size()));
  // A half period starts wherever 2 f n / 44100 passes a whole number.
  EXPECT_EQ(sign_changes(samples, 0, 17031), 2 * 1047 * 17030 / 44100);
  EXPECT_EQ(sign_changes(samples, 45416, 67973), 2 * 2093 * 22556 / 44100);
  EXPECT_EQ(samples[0], platform::square_wave_amplitude);
}

TEST(SoundWav, ACutToneEndsWhereItWasCut) {
  VirtualRun run;
  platform::record_sound();
  music_state.mode = MusicMode::background;
  sound_tone(1000, 1.0f);
  platform::wait_until(player_ticks_in_counts(10), false);
  sound_tone(1000, 0.0f);
  platform::wait_until(player_ticks_in_counts(40), false);
  const auto samples = wav_samples(platform::sound_wav());
  ASSERT_EQ(samples.size(), 3027u);  // 40 player ticks
  EXPECT_TRUE(sounding(samples, 0, 756));
  EXPECT_TRUE(silent(samples, 756, samples.size()));
}

TEST(SoundWav, SilenceBeforeTheFirstToneAndNothingForAnEmptyRun) {
  VirtualRun run;
  platform::record_sound();
  EXPECT_EQ(platform::sound_wav().size(), 44u);
  platform::wait_until(player_ticks_in_counts(10), false);
  play_music("ml c");
  const auto samples = wav_samples(platform::sound_wav());
  ASSERT_EQ(samples.size(), 23465u);  // 310 player ticks
  EXPECT_TRUE(silent(samples, 0, 756));
  EXPECT_TRUE(sounding(samples, 756, samples.size()));
}

TEST(SoundWav, ARunTooLongForTheFileFormatIsAnErrorNotAWrongFile) {
  VirtualRun run;
  platform::record_sound();
  platform::wait_until(14LL * 3600 * platform::timer_hz, false);  // past 2^31 samples
  try {
    platform::sound_wav();
    FAIL() << "no error";
  } catch (const platform::ProgramEnd& end) {
    EXPECT_EQ(end.status, 1);
    EXPECT_NE(end.message.find("too long for a WAV file"), std::string::npos);
  }
}

// An audio device's stream, fed while the test holds it.
class DeviceStream : public ::testing::Test {
 protected:
  DeviceStream() {
    platform::attach_sound_device(true);
    music_state.mode = MusicMode::background;
  }
  ~DeviceStream() override { platform::attach_sound_device(false); }

  // The next count samples, asked for in buffers of 512 like a device.
  std::vector<std::int16_t> fill(std::size_t count) {
    std::vector<std::int16_t> samples(count);
    for (std::size_t at = 0; at < count; at += 512)
      stream.fill(std::span(samples).subspan(at, std::min<std::size_t>(512, count - at)));
    return samples;
  }

  VirtualRun run;
  platform::SoundStream stream;
};

constexpr std::size_t lag = platform::stream_lag_samples;

TEST_F(DeviceStream, PlaysEntriesBackToBackForTheirExactLengthsALagBehindTheTimeline) {
  sound_tone(1000, 1.0f);  // 33 player ticks each
  sound_tone(0, 1.0f);
  sound_tone(2000, 1.0f);
  const auto samples = fill(10'000);
  // Player ticks 33, 66 and 99 fall in samples 2497, 4995 and 7493.
  EXPECT_TRUE(silent(samples, 0, lag));
  EXPECT_TRUE(sounding(samples, lag, lag + 2497));
  EXPECT_TRUE(silent(samples, lag + 2497, lag + 4995));
  EXPECT_TRUE(sounding(samples, lag + 4995, lag + 7493));
  EXPECT_TRUE(silent(samples, lag + 7493, samples.size()));
  EXPECT_EQ(samples[lag + 4995], platform::square_wave_amplitude);  // each tone starts on its first half period
  EXPECT_EQ(sign_changes(samples, lag, lag + 2497), 2 * 1000 * 2496 / 44100);
  EXPECT_EQ(sign_changes(samples, lag + 4995, lag + 7493), 2 * 2000 * 2497 / 44100);
}

TEST_F(DeviceStream, AToneReachingAnIdleStreamStartsTheLagAfterTheBufferBeingFilled) {
  EXPECT_TRUE(silent(fill(1000), 0, 1000));
  sound_tone(1000, 1.0f);
  const auto samples = fill(3000 + lag);
  EXPECT_TRUE(silent(samples, 0, lag));
  EXPECT_TRUE(sounding(samples, lag, lag + 2497));
  EXPECT_TRUE(silent(samples, lag + 2497, samples.size()));
}

// In the foreground each tone is queued when the one before ends on the
// timeline, by which time the device has filled a buffer beyond that moment.
TEST_F(DeviceStream, ForegroundTonesQueuedAsTheLastEndsFollowItWithoutAGap) {
  music_state.mode = MusicMode::foreground;
  sound_tone(1000, 1.0f);
  auto samples = fill(2497 + 512);  // the device one buffer ahead of the clock as the tone ends
  sound_tone(2000, 1.0f);            // waits for the first tone's end, then queues
  const auto rest = fill(5000);
  samples.insert(samples.end(), rest.begin(), rest.end());
  EXPECT_TRUE(sounding(samples, lag, lag + 2497));
  EXPECT_TRUE(sounding(samples, lag + 2497, lag + 4995));
  EXPECT_EQ(samples[lag + 2497], platform::square_wave_amplitude);
  EXPECT_TRUE(silent(samples, lag + 4995, samples.size()));
}

TEST_F(DeviceStream, DurationZeroSilencesTheStreamAtTheNextBuffer) {
  sound_tone(1000, 10.0f);
  sound_tone(2000, 10.0f);
  EXPECT_TRUE(sounding(fill(2 * lag), lag, 2 * lag));
  sound_tone(1000, 0.0f);
  EXPECT_TRUE(silent(fill(30'000), 0, 30'000));
  sound_tone(500, 1.0f);
  EXPECT_TRUE(sounding(fill(2 * lag), lag, 2 * lag));
}

// After a second of silence the stream is idle, and its device may sleep; a
// tone then starts the lag after the buffer being filled, for its exact length.
TEST_F(DeviceStream, ASecondOfSilenceMakesItIdleAndAToneAfterStartsTheLagLater) {
  EXPECT_FALSE(stream.idle());
  sound_tone(1000, 1.0f);
  fill(lag + 2497);
  EXPECT_FALSE(stream.idle());
  fill(static_cast<std::size_t>(platform::idle_after_samples) - 1);
  EXPECT_FALSE(stream.idle());
  fill(1);
  EXPECT_TRUE(stream.idle());
  sound_tone(2000, 1.0f);
  EXPECT_TRUE(stream.idle()) << "until it takes the entry";
  const auto samples = fill(2 * lag + 2497);
  EXPECT_FALSE(stream.idle());
  EXPECT_TRUE(silent(samples, 0, lag));
  EXPECT_TRUE(sounding(samples, lag, lag + 2497));
  EXPECT_TRUE(silent(samples, lag + 2497, samples.size()));
  EXPECT_EQ(sign_changes(samples, lag, lag + 2497), 2 * 2000 * 2497 / 44100);
}

// A pause of the music is part of the sound: it keeps the stream awake.
TEST_F(DeviceStream, AQueuedPauseIsNoSilenceToIdleIn) {
  play_music("t32 l1 p1");  // a pause of 7.5 s: 397,500 samples
  fill(2 * static_cast<std::size_t>(platform::idle_after_samples));
  EXPECT_FALSE(stream.idle());
}

// The device's wait in silence: it ends at once with an entry, a cut, a hold
// or the device detached, and otherwise after its time.
TEST(DeviceWait, EndsWithAnEntryAHoldOrItsTime) {
  VirtualRun run;
  music_state.mode = MusicMode::background;
  platform::attach_sound_device(true);
  EXPECT_FALSE(platform::wait_for_sound_entry(std::chrono::milliseconds(20)));
  std::thread queue([] {
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    sound_tone(1000, 1.0f);
  });
  const auto started = std::chrono::steady_clock::now();
  EXPECT_TRUE(platform::wait_for_sound_entry(std::chrono::seconds(60)));
  EXPECT_LT(std::chrono::steady_clock::now() - started, std::chrono::seconds(30));
  queue.join();
  while (platform::take_sound_entry()) {
  }
  platform::hold_off_sound_device(true);
  EXPECT_TRUE(platform::wait_for_sound_entry(std::chrono::seconds(60)));
  platform::hold_off_sound_device(false);
  EXPECT_FALSE(platform::wait_for_sound_entry(std::chrono::milliseconds(1)));
  platform::attach_sound_device(false);
  EXPECT_TRUE(platform::wait_for_sound_entry(std::chrono::seconds(60)));
}

}  // namespace

TEST_F(DeviceStream, EntriesWaitForTheDeviceUntilItTakesThem) {
  EXPECT_FALSE(platform::sound_entries_waiting());
  sound_tone(1000, 1.0f);
  sound_tone(2000, 1.0f);
  EXPECT_TRUE(platform::sound_entries_waiting());
  fill(512);  // takes the first, the second still waits
  EXPECT_TRUE(platform::sound_entries_waiting());
  fill(5000);
  EXPECT_FALSE(platform::sound_entries_waiting());
}
