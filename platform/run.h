// How a backend runs the game: it installs itself as the host, which starts
// the pacing and the tick clock afresh, then runs the game to its end.
#pragma once

#include "platform/host.h"

namespace platform {

// Installed once before the game starts; nullptr when the run is over.
void install_host(Host* host);

// Runs the game until it ends: how it ended, a lack of memory being the
// services' "Out of memory".
ProgramEnd run_to_end(void (*main_program)());

}  // namespace platform
