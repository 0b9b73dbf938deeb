// What the platform may know of the game's state (platform::GameView), read
// from the game's variables.
#pragma once

#include "platform/game.h"

platform::GameView game_view();
