// end_program: unwinds the game thread to its backend, which ends with status 0;
// run_to_end catches it there.
#include <new>

#include "platform/pacing.h"
#include "platform/services.h"

void end_program() { throw platform::ProgramEnd{0, {}}; }

platform::ProgramEnd platform::run_to_end(void (*main_program)()) {
  try {
    main_program();
  } catch (const ProgramEnd& ended) {
    return ended;
  } catch (const std::bad_alloc&) {
    return {1, "Out of memory"};
  }
  return {};
}
