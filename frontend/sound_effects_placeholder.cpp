// Placeholder until the sound effects land.
#include "frontend/sound_effects.h"

void play_sound_effect(std::int16_t) {}
