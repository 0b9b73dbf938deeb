// turfwick-headless: the game on a virtual clock, driven by a script.
//
//   turfwick-headless [--start HH:MM:SS.CC] [--max-ticks N]
//                     [--sound-log FILE] [--wav FILE] SCRIPT
//   turfwick-headless --help | --version
//
// Exit status: 0 when the game ends the program or at 'stop' (and after
// --help or --version); 1 on a stop of
// the services or a file that cannot be written; 2 for a bad command line or
// script (nothing is run); 3 when --max-ticks is passed.
#pragma once

#include <functional>
#include <string>

namespace platform {

struct RunnerGame {
  std::function<void()> main_program;
  std::function<std::string()> state_json;  // the game's variables, for 'state'
  const char* version = "";
};

int run_headless(int argc, char** argv, const RunnerGame& game);

}  // namespace platform
