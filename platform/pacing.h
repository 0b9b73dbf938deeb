// How the services wait without spinning the processor.
//
// The game paces itself with busy loops: it reads tick_seconds until the value
// changes, or polls the keys until Enter comes. An idle read is a read of the
// clock that finds the tick it found last time, or a poll that finds no key.
// The second idle read of one kind in a row, with no other service called in
// between, is such a loop: it blocks until the next clock tick or key press,
// and the loop sees what it would have seen spinning, at the same moment, for
// free. Every other service therefore counts itself with count_call(), except
// the pure text functions, which cannot change what the next read sees.
#pragma once

#include <cstdint>

#include "platform/host.h"

namespace platform {

extern std::uint64_t service_calls;
inline void count_call() { ++service_calls; }

// The reads that a busy loop repeats.
enum class IdleRead { tick_clock, empty_key_poll };

// Called by a read that found nothing new. Blocks until the next tick or key
// press when the previous service call was an idle read of the same kind.
void idle_read(IdleRead kind);

// Shows the screen, then blocks until the deadline (or a key press).
void wait_until(TimerCount deadline, bool wake_on_key);

// Shows the screen if anything was drawn since it was last shown.
void present_if_changed();

// The time of day now, in timer counts since midnight.
TimerCount time_of_day();

// now() of the next tick of the clock (a tick also falls at midnight).
TimerCount next_tick_time();

// Forgets the streak and what was shown: for a newly installed host.
void reset_pacing();

// Forgets the tick the clock read last: for a newly installed host.
void reset_tick_clock();

}  // namespace platform
