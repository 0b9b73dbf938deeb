/*
 * Bundles the game's name, version and callbacks into the one constant the runners take.
 */
#include "programs/turfwick_game.h"

#include "frontend/main_program.h"
#include "frontend/title.h"
#include "programs/game_state_json.h"
#include "programs/game_view.h"

const platform::Game turfwick_game = {game_name, TURFWICK_VERSION, main_program, game_state_json, game_view};
