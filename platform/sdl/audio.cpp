// The audio device: SDL pulls samples from a SoundStream fed by the player.
// Without a device (none, or one that will not open) the game goes on
// silently; the player's timeline keeps the time either way.
#include <SDL.h>
#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <atomic>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <span>
#include <string_view>

#include "platform/sdl/audio.h"
#include "platform/sound_queue.h"
#include "platform/sound_stream.h"
#include "platform/square_wave.h"

namespace platform::sdl {

namespace {

// 256 samples, about 6 ms: with the buffer or two a device keeps queued, a
// tone sounds within about 20 ms of being queued.
constexpr int buffer_samples = 256;

// In silence SDL would ask for a buffer every 6 ms, paused or not. Once the
// stream is idle the callback waits for the next entry instead (SDL holds the
// device's lock meanwhile, so whatever takes it holds the wait off first); a
// buffer of silence still goes out each second, so the device never stalls
// for good. Not on SDL's disk driver: it records what it is given, and a
// recording must keep the silences as long as they were.
constexpr std::chrono::milliseconds longest_idle_wait{1000};

SDL_AudioDeviceID device = 0;
SoundStream stream;  // used only by SDL's audio thread while the device is open
std::atomic<int> level{100};
bool paused = false;
bool sleeps_in_silence = false;
std::atomic<std::uint64_t> buffers_given{0};

void SDLCALL fill_device(void*, Uint8* bytes, int size) {
  if (sleeps_in_silence && stream.idle()) wait_for_sound_entry(longest_idle_wait);
  ++buffers_given;
  std::array<std::int16_t, buffer_samples> samples;
  while (size > 0) {
    const int count = std::min<int>(buffer_samples, size / 2);
    stream.fill(std::span(samples).first(count));
    const int percent = level.load(std::memory_order_relaxed);
    if (percent != 100)
      for (std::int16_t& sample : std::span(samples).first(count)) sample = static_cast<std::int16_t>(sample * percent / 100);
    std::memcpy(bytes, samples.data(), count * 2);
    bytes += count * 2;
    size -= count * 2;
  }
}

// Standard error sent to /dev/null for a while: the sound libraries that SDL
// tries print their own complaints there when they find no device.
class QuietStandardError {
 public:
  QuietStandardError() : saved_(::dup(STDERR_FILENO)) {
    const int null = ::open("/dev/null", O_WRONLY | O_CLOEXEC);
    if (saved_ >= 0 && null >= 0) ::dup2(null, STDERR_FILENO);
    if (null >= 0) ::close(null);
  }
  ~QuietStandardError() {
    if (saved_ < 0) return;
    ::dup2(saved_, STDERR_FILENO);
    ::close(saved_);
  }
  QuietStandardError(const QuietStandardError&) = delete;
  QuietStandardError& operator=(const QuietStandardError&) = delete;

 private:
  const int saved_;
};

bool open_device() {
  const QuietStandardError quiet;
  if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) return false;
  SDL_AudioSpec wanted{};
  wanted.freq = sample_rate;
  wanted.format = AUDIO_S16SYS;
  wanted.channels = 1;
  wanted.samples = buffer_samples;
  wanted.callback = fill_device;
  // SDL converts to whatever the device needs, so the stream's format holds.
  device = SDL_OpenAudioDevice(nullptr, 0, &wanted, nullptr, 0);
  if (device == 0) {
    SDL_QuitSubSystem(SDL_INIT_AUDIO);
    return false;
  }
  return true;
}

}  // namespace

void start_audio() {
  if (device != 0) return;
  if (!open_device()) {
    std::fputs("turfwick: no sound device: playing silently\n", stderr);
    return;
  }
  stream = SoundStream{};
  const char* driver = SDL_GetCurrentAudioDriver();
  sleeps_in_silence = !(driver && std::string_view(driver) == "disk");
  attach_sound_device(true);
  SDL_PauseAudioDevice(device, paused ? 1 : 0);
}

void stop_audio() {
  if (device == 0) return;
  hold_off_sound_device(true);
  SDL_CloseAudioDevice(device);  // returns once the callback has finished
  hold_off_sound_device(false);
  device = 0;
  attach_sound_device(false);
  SDL_QuitSubSystem(SDL_INIT_AUDIO);
}

void pause_audio(bool pause) {
  paused = pause;
  if (device == 0) return;
  hold_off_sound_device(true);  // SDL takes the device's lock
  SDL_PauseAudioDevice(device, pause ? 1 : 0);
  hold_off_sound_device(false);
}

void set_audio_level(int percent) { level = std::clamp(percent, 0, 100); }

std::uint64_t audio_buffers_given() { return buffers_given; }

}  // namespace platform::sdl
