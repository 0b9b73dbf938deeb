/*
 * Busy-waits on the clock; a call made mid-tick returns sooner than a full tick.
 */
#include "game/wait_tick.h"

#include "platform/services.h"

void wait_tick() {
  const float start = tick_seconds();
  while (tick_seconds() == start) {
  }
}
