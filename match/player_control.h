#pragma once

// The frame's key step: one poll_key, a direction arms the next move, Esc
// leaves to the menu (match_next = MatchStep::menu).
void handle_match_key();
