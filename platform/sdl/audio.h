#pragma once

namespace platform::sdl {

// Opens the audio device and lets it play the sound queue; with no device
// (or one that fails to open) the game plays silently with the same timing.
void start_audio();

// Closes the device; sound still playing ends with it.
void stop_audio();

}  // namespace platform::sdl
