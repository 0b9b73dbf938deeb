// What the sound player played, kept for the headless runner's --sound-log
// and --wav. Recording is off unless the runner turns it on.
#pragma once

#include <string>

namespace platform {

void record_sound();

// CSV "start,frequency,length": one row per entry as it started playing, in
// player ticks since the program started.
std::string sound_log_csv();

// The square-wave output up to now, as 16-bit mono WAV at 44,100 Hz.
std::string sound_wav();

}  // namespace platform
