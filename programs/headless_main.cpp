// turfwick-headless: the same game as turfwick, on a virtual clock and driven
// by a script (see platform/headless/runner.h).
#include "frontend/main_program.h"
#include "platform/headless/runner.h"
#include "programs/game_state_json.h"

int main(int argc, char** argv) {
  return platform::run_headless(argc, argv, {main_program, game_state_json, TURFWICK_VERSION});
}
