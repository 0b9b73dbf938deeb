/*
 * Wraps a pthread mutex and condition, turning a wait until a steady-clock moment into one wait of
 * the same length.
 */
#include "platform/sdl/timed_wake.h"

#include <ctime>

namespace platform::sdl {

TimedWake::TimedWake() {
  pthread_mutex_init(&mutex_, nullptr);
  pthread_cond_init(&woken_, nullptr);
}

TimedWake::~TimedWake() {
  pthread_cond_destroy(&woken_);
  pthread_mutex_destroy(&mutex_);
}

void TimedWake::wait_until(std::chrono::steady_clock::time_point moment) {
  const auto left = moment - std::chrono::steady_clock::now();
  const auto nanoseconds = std::chrono::duration_cast<std::chrono::nanoseconds>(left).count();
  if (nanoseconds <= 0) return;
  // The condition's own clock is the time of day; only the span matters.
  timespec until{};
  clock_gettime(CLOCK_REALTIME, &until);
  // Carries whole seconds, as tv_nsec must stay below one: 0.7 s plus 1.5 s gives a total of
  // 1'200'000'000, so tv_sec grows by 1 + 1 and tv_nsec is 200'000'000.
  const long long total = until.tv_nsec + nanoseconds % 1'000'000'000;
  until.tv_sec += static_cast<time_t>(nanoseconds / 1'000'000'000 + total / 1'000'000'000);
  until.tv_nsec = static_cast<long>(total % 1'000'000'000);
  pthread_cond_timedwait(&woken_, &mutex_, &until);
}

}  // namespace platform::sdl
