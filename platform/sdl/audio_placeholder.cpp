// Placeholder until the audio device lands.
#include "platform/sdl/audio.h"

namespace platform::sdl {
void start_audio() {}
void stop_audio() {}
}  // namespace platform::sdl
