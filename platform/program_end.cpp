// end_program: unwinds the game thread to its backend, which ends with status 0.
#include "platform/pacing.h"
#include "platform/services.h"

void end_program() { throw platform::ProgramEnd{0, {}}; }
