// The audio device: SDL pulls samples from a SoundStream fed by the player.
// Without a device (none, or one that will not open) the game goes on
// silently; the player's timeline keeps the time either way.
#include <SDL.h>
#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <atomic>
#include <cstdio>
#include <cstring>
#include <span>

#include "platform/sdl/audio.h"
#include "platform/sound_queue.h"
#include "platform/sound_stream.h"
#include "platform/square_wave.h"

namespace platform::sdl {

namespace {

// 256 samples, about 6 ms: with the buffer or two a device keeps queued, a
// tone sounds within about 20 ms of being queued.
constexpr int buffer_samples = 256;

SDL_AudioDeviceID device = 0;
SoundStream stream;  // used only by SDL's audio thread while the device is open
std::atomic<int> level{100};
bool paused = false;

void SDLCALL fill_device(void*, Uint8* bytes, int size) {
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
  attach_sound_device(true);
  SDL_PauseAudioDevice(device, paused ? 1 : 0);
}

void stop_audio() {
  if (device == 0) return;
  SDL_CloseAudioDevice(device);  // returns once the callback has finished
  device = 0;
  attach_sound_device(false);
  SDL_QuitSubSystem(SDL_INIT_AUDIO);
}

void pause_audio(bool pause) {
  paused = pause;
  if (device != 0) SDL_PauseAudioDevice(device, pause ? 1 : 0);
}

void set_audio_level(int percent) { level = std::clamp(percent, 0, 100); }

}  // namespace platform::sdl
