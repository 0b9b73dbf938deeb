// A lock and a wake-up with a timed wait on the monotonic clock, built on
// pthread_cond_timedwait: a test that speeds the clock up (libfaketime)
// speeds this wait up with it, where the standard library's clock waits keep
// real time. The lock is BasicLockable, for std::lock_guard.
#pragma once

#include <pthread.h>

#include <chrono>

namespace platform::sdl {

class TimedWake {
 public:
  TimedWake();
  ~TimedWake();
  TimedWake(const TimedWake&) = delete;
  TimedWake& operator=(const TimedWake&) = delete;

  void lock() { pthread_mutex_lock(&mutex_); }
  void unlock() { pthread_mutex_unlock(&mutex_); }

  void wake_all() { pthread_cond_broadcast(&woken_); }

  // With the lock held: one wait for a wake-up, at most until the moment
  // (it may end sooner for nothing).
  void wait_until(std::chrono::steady_clock::time_point moment);

 private:
  pthread_mutex_t mutex_;
  pthread_cond_t woken_;
};

}  // namespace platform::sdl
