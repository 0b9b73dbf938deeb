// The audio device: SDL pulls samples from a SoundStream fed by the player.
// Without a device (none, or one that will not open) the game goes on
// silently; the player's timeline keeps the time either way.
#include <SDL.h>

#include <algorithm>
#include <array>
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

void SDLCALL fill_device(void*, Uint8* bytes, int size) {
  std::array<std::int16_t, buffer_samples> samples;
  while (size > 0) {
    const int count = std::min<int>(buffer_samples, size / 2);
    stream.fill(std::span(samples).first(count));
    std::memcpy(bytes, samples.data(), count * 2);
    bytes += count * 2;
    size -= count * 2;
  }
}

}  // namespace

void start_audio() {
  if (device != 0 || SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) return;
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
    return;
  }
  stream = SoundStream{};
  attach_sound_device(true);
  SDL_PauseAudioDevice(device, 0);
}

void stop_audio() {
  if (device == 0) return;
  SDL_CloseAudioDevice(device);  // returns once the callback has finished
  device = 0;
  attach_sound_device(false);
  SDL_QuitSubSystem(SDL_INIT_AUDIO);
}

}  // namespace platform::sdl
