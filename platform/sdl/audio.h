#pragma once

#include <cstdint>

namespace platform::sdl {

// Opens the audio device and lets it play the sound queue; with no device
// (or one that fails to open) the game plays silently with the same timing.
void start_audio();

// Closes the device; sound still playing ends with it.
void stop_audio();

// Holds the device while the game is paused: the sound stops where it is
// and goes on from there, as the game's time does.
void pause_audio(bool paused);

// The level of what the device plays, in percent of the full square wave
// (0 while muted). Any thread.
void set_audio_level(int percent);

// How many times the device has asked for samples since the program started
// (for tests: a silent device sleeps instead).
std::uint64_t audio_buffers_given();

}  // namespace platform::sdl
