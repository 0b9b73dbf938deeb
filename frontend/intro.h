#pragma once

// The intro banner: two panels whose triangle fans grow over 50 steps, the
// text "S O F T W A R E" typed under it, then a wait for Enter. Enter ends it
// at any step. Paced by music pauses, so the sound must be in foreground mode.
void show_intro();
