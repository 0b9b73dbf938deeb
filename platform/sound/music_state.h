// The music interpreter's settings, kept from one play_music to the next for
// the whole program run.
#pragma once

enum class Articulation { normal, staccato, legato };

// Foreground music holds the caller until the queue has played out;
// background music only waits for room in the queue.
enum class MusicMode { foreground, background };

struct MusicState {
  int tempo = 120;          // quarter notes per minute, 32..255
  int default_length = 4;   // 1 whole, 2 half, 4 quarter ... 64
  int octave = 4;           // 0..6
  Articulation articulation = Articulation::normal;
  MusicMode mode = MusicMode::foreground;
};

extern MusicState music_state;
