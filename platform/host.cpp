// The one installed backend, and the services' way to stop the program.
#include "platform/host.h"

#include "platform/pacing.h"

namespace platform {

namespace {

Host* installed_host = nullptr;

}  // namespace

void install_host(Host* host) {
  installed_host = host;
  reset_pacing();
  reset_tick_clock();
}

Host& host() { return *installed_host; }

[[noreturn]] void stop(const char* message) { throw ProgramEnd{1, message}; }

}  // namespace platform
