// The square wave that sounds the queue, shared by the audio device and the
// headless runner's --wav.
#pragma once

#include <cstdint>
#include <span>

#include "platform/host.h"

namespace platform {

constexpr int sample_rate = 44'100;
constexpr std::int16_t square_wave_amplitude = 4'000;  // a moderate volume, about -18 dB

// The sample in which a time falls, counting samples from time 0.
constexpr std::int64_t sample_at(TimerCount time) { return time * sample_rate / timer_hz; }

// Fills out with a square wave of the given frequency, out[0] being the
// sample `offset` samples after the tone began. Silence for 0 Hz, and for
// tones above half the sample rate, which it cannot carry.
void render_square_wave(int frequency, std::int64_t offset, std::span<std::int16_t> out);

}  // namespace platform
