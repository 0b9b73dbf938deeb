#include "match/sound_effects.h"

#include "platform/services.h"

void play_sound_effect(std::int16_t kind) {
  if (kind == 1) {  // a goal: up and down again, 500 Hz twice
    for (float frequency = 50; frequency <= 500; frequency += 25) sound_tone(frequency, 0.2f);
    for (float frequency = 500; frequency >= 50; frequency -= 25) sound_tone(frequency, 0.2f);
  }
  if (kind == 2) play_music("t120msmbo4l64c4c4o5c3");  // full time; leaves the music in the background
  if (kind == 3) {  // a side is stuck
    for (float frequency = 1000; frequency >= 50; frequency -= 25) sound_tone(frequency, 0.2f);
  }
}
