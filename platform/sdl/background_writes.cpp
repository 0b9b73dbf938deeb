/*
 * Passes queued functions to one worker thread and runs them there one by one. The mutex guards
 * the queue and both flags, and a single condition variable tells the worker of new work and
 * finish() of work done.
 */
#include "platform/sdl/background_writes.h"

#include <pthread.h>

namespace platform::sdl {

BackgroundWrites::BackgroundWrites() : thread_([this] { run(); }) {}

BackgroundWrites::~BackgroundWrites() {
  {
    const std::lock_guard lock(mutex_);
    ending_ = true;
  }
  changed_.notify_all();
  thread_.join();
}

void BackgroundWrites::add(std::function<void()> write) {
  {
    const std::lock_guard lock(mutex_);
    waiting_.push_back(std::move(write));
  }
  changed_.notify_all();
}

void BackgroundWrites::finish() {
  std::unique_lock lock(mutex_);
  changed_.wait(lock, [this] { return waiting_.empty() && !writing_; });
}

void BackgroundWrites::run() {
  pthread_setname_np(pthread_self(), "turfwick-files");
  std::unique_lock lock(mutex_);
  for (;;) {
    changed_.wait(lock, [this] { return ending_ || !waiting_.empty(); });
    if (waiting_.empty()) return;  // ending, with nothing left to write
    const std::function<void()> write = std::move(waiting_.front());
    waiting_.pop_front();
    // Set before the mutex is let go: the queue may already be empty, and finish() would otherwise
    // return during this write.
    writing_ = true;
    lock.unlock();
    write();
    lock.lock();
    writing_ = false;
    changed_.notify_all();
  }
}

}  // namespace platform::sdl
