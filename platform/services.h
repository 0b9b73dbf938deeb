// Everything the game may call: the screen (screen.h), text functions, keys,
// clocks, random numbers, the end of the program, tones and music.
//
// All of it runs on the game's one thread. None of it ever calls back into the
// game. The services wait only where their description says so; a loop that
// polls keys or the clock costs no processor time (see platform/pacing.h).
#pragma once

#include <string>

#include "platform/screen.h"

// Texts are byte strings of character codes 0..255.
using Text = std::string;

// Text and number functions.
Text char_text(Whole code);
Text left_part(const Text& text, Whole count);
Text right_part(const Text& text, Whole count);
Text middle_part(const Text& text, Whole start, Whole count);
int text_length(const Text& text);
double text_value(const Text& text);
float whole_part(float value);

// Keys: empty when no press waits; one character for a key with a character
// code (Enter 13, Esc 27); a zero character and the scan code otherwise.
using KeyText = Text;
KeyText poll_key();

// The keys the game reads, as poll_key gives them.
inline const KeyText enter_key = "\r";
inline const KeyText esc_key = "\x1b";
inline const KeyText home_key = {'\0', 71};
inline const KeyText up_key = {'\0', 72};
inline const KeyText page_up_key = {'\0', 73};
inline const KeyText left_key = {'\0', 75};
inline const KeyText right_key = {'\0', 77};
inline const KeyText end_key = {'\0', 79};
inline const KeyText down_key = {'\0', 80};
inline const KeyText page_down_key = {'\0', 81};

// Clocks: the tick clock of 65536 / 1,193,182 s and the time of day read from it.
float tick_seconds();
Text time_of_day_text();

// Random numbers: a 24-bit generator.
float random_unit();
void seed_random(double value);

// Ends the program with exit status 0; sound still playing ends with it.
[[noreturn]] void end_program();

// Tones and music, played by the sound player beside the game.
void sound_tone(Whole frequency, float duration_ticks);
void play_music(const Text& music);
