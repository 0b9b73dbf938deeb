#pragma once

#include <cstdint>

// 1: the goal sweep, 2: the full-time jingle, 3: the stuck sweep; any other
// kind plays nothing.
void play_sound_effect(std::int16_t kind);
