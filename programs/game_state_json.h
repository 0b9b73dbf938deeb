// The game's variables as one JSON object, for the headless runner's 'state'.
#pragma once

#include <string>

std::string game_state_json();
