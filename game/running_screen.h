#pragma once

// Which screen runs now: "start", "intro", "title", "menu", "match" or
// "full_time". Each screen sets it when it begins; the headless runner reports it.
inline const char* running_screen = "start";
