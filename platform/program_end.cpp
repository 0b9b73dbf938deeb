#include "platform/pacing.h"
#include "platform/services.h"

void end_program() { throw platform::ProgramEnd{0, {}}; }
