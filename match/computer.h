#pragma once

// Side 2's move in a one-player match: sets move_direction from the probes.
void choose_computer_move();
