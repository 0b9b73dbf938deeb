#include "platform/sound/square_wave.h"

#include <algorithm>

namespace platform {

void render_square_wave(int frequency, std::int64_t offset, std::span<std::int16_t> out) {
  if (frequency <= 0 || 2 * frequency > sample_rate) {
    std::fill(out.begin(), out.end(), std::int16_t{0});
    return;
  }
  // Half periods counted exactly: sample n lies in half period
  // n * 2f / rate, so the wave never drifts however long the tone.
  const std::int64_t step = 2 * frequency;
  std::int64_t half_period = offset * step / sample_rate;
  std::int64_t phase = offset * step % sample_rate;
  for (std::int16_t& sample : out) {
    sample = half_period % 2 == 0 ? square_wave_amplitude : static_cast<std::int16_t>(-square_wave_amplitude);
    phase += step;
    if (phase >= sample_rate) {
      phase -= sample_rate;
      ++half_period;
    }
  }
}

}  // namespace platform
