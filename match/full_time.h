#pragma once

// The "FULL TIME" box over the pitch; waits for nothing.
void show_full_time();
