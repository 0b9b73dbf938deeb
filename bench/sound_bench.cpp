// Filling one second of an audio device's buffers, 512 samples at a time.
#include <benchmark/benchmark.h>

#include <array>

#include "platform/headless/headless_host.h"
#include "platform/pacing.h"
#include "platform/run.h"
#include "platform/services.h"
#include "platform/sound/music_state.h"
#include "platform/sound/sound_queue.h"
#include "platform/sound/sound_stream.h"
#include "platform/sound/square_wave.h"

static void BM_FillOneSecondOfAudio(benchmark::State& state) {
  platform::HeadlessHost host(0);
  platform::install_host(&host);
  platform::reset_sound();
  platform::attach_sound_device(true);
  music_state.mode = MusicMode::background;
  // Kept across passes, so its setup is not timed.
  platform::SoundStream stream;
  std::array<std::int16_t, 512> buffer;
  for (auto _ : state) {
    sound_tone(440, 0.0f);   // a fresh start for each second
    sound_tone(440, 20.0f);  // about 1.1 s
    // Whole buffers only, so the last may run past the second: at 44,100 samples a second it would
    // take 87 buffers, 44,544 samples. The 1.1 s tone still covers that.
    for (int filled = 0; filled < platform::sample_rate; filled += buffer.size()) {
      stream.fill(buffer);
      benchmark::DoNotOptimize(buffer.data());
    }
  }
  platform::attach_sound_device(false);
  // The host is a local variable, so its pointer is withdrawn before it goes out of scope.
  platform::install_host(nullptr);
}
BENCHMARK(BM_FillOneSecondOfAudio);
