/*
 * Sets the host and runs the game, turning the ProgramEnd that unwinds it into a returned value.
 */
#include "platform/run.h"

#include <new>

#include "platform/pacing.h"

namespace platform {

void install_host(Host* host) {
  installed_host = host;
  reset_pacing();
  reset_tick_clock();
}

ProgramEnd run_to_end(void (*main_program)()) {
  try {
    main_program();
  } catch (const ProgramEnd& ended) {
    return ended;
  } catch (const std::bad_alloc&) {
    return {1, "Out of memory"};
  }
  // A plain return of main_program gives a default ProgramEnd.
  return {};
}

}  // namespace platform
