// The sound on the page: Web Audio pulls samples from a SoundStream fed by
// the player, through the page's script (page.js), which opens the audio at
// the first key or click, as browsers allow. Until then, and while the page
// is hidden, no device is attached: the player's timeline alone keeps the
// time, and nothing queued meanwhile is played later as a burst.
#pragma once

#include <cstdint>

extern "C" {
// The page's audio starts (1) or stops (0) taking the player's entries.
void turfwick_attach_sound(int attached);
// The next count samples (at most sound_buffer_samples), 16-bit mono at
// 44,100 Hz.
const std::int16_t* turfwick_fill_sound(int count);
// True while entries wait for the page's audio.
int turfwick_sound_waiting();
}
