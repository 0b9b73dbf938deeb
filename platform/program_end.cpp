// How the game's run ends: end_program unwinds the game thread to its backend,
// which ends with status 0; the services' stops unwind it with status 1.
#include "platform/services.h"

void end_program() { throw platform::ProgramEnd{0, {}}; }

[[noreturn]] void platform::stop(const char* message) { throw ProgramEnd{1, message}; }
