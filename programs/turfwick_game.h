// This game as the backends take it: its main procedure, its state dump, its
// name and version.
#pragma once

#include "platform/game.h"

extern const platform::Game turfwick_game;
