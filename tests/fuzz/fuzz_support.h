// Shared by the libFuzzer targets: a virtual clock for the services, and the
// outcomes a stop may have.
#pragma once

#include <string>

#include "platform/headless/headless_host.h"
#include "platform/host.h"
#include "platform/run.h"

namespace fuzz_support {

// A fault the target found: libFuzzer reports the crash and keeps the input.
[[noreturn]] inline void fault() { __builtin_trap(); }

// A stop of the services is an allowed outcome, with one of their messages.
inline void expect_service_stop(const platform::ProgramEnd& end) {
  const bool known = end.message == "Illegal function call" || end.message == "Overflow" || end.message == "Out of memory";
  if (end.status != 1 || !known) fault();
}

// The services on a virtual clock at noon, for one input.
class VirtualClock {
 public:
  VirtualClock() : host_(12 * 3600 * platform::timer_hz) { platform::install_host(&host_); }
  ~VirtualClock() { platform::install_host(nullptr); }

 private:
  platform::HeadlessHost host_;
};

}  // namespace fuzz_support
