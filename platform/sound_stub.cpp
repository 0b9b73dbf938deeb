// Placeholder until the sound player lands: silent, and records nothing.
#include "platform/services.h"
#include "platform/sound_recording.h"

void sound_tone(Whole, float) {}
void play_music(const Text&) {}

namespace platform {
void record_sound() {}
std::string sound_log_csv() { return "start,frequency,length\n"; }
std::string sound_wav() { return {}; }
}  // namespace platform
