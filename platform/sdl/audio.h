// The audio device: SDL pulls samples from a SoundStream fed by the player.
// Without a device (none, or one that will not open) the game goes on
// silently; the player's timeline keeps the time either way.
//
// A device may block for ever in opening or closing (a sink nobody reads):
// it is opened and closed on a thread of its own, and the program never
// waits on it longer than a moment.
#pragma once

#include <cstdint>

namespace platform::sdl {

// Opens the device and lets it play the sound queue. Returns once it plays,
// has failed to open, or has taken too long: then the game starts silently
// and the device joins in if it ever opens.
void start_audio();

// Closes the device; sound still playing ends with it. False when it did
// not close in time: SDL's audio is then stuck, and only ending the process
// leaves it.
[[nodiscard]] bool stop_audio();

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
