#pragma once

// Waits for the next tick of the clock: reads tick_seconds until it changes
// (a wrap at midnight counts). Paces the title, the menu and the match.
void wait_tick();
