// The window's own files (the settings at each change, a screenshot) are
// written on a thread of their own, one after another in the order asked: a
// synced write can hold the disk for a second under load, and the window's
// thread must go on drawing and taking keys meanwhile.
#pragma once

#include <condition_variable>
#include <deque>
#include <functional>
#include <mutex>
#include <thread>

namespace platform::sdl {

class BackgroundWrites {
 public:
  BackgroundWrites();
  // Finishes every write asked for first.
  ~BackgroundWrites();
  BackgroundWrites(const BackgroundWrites&) = delete;
  BackgroundWrites& operator=(const BackgroundWrites&) = delete;

  // Runs the write after every one asked for before it.
  void add(std::function<void()> write);
  // Returns once every write asked for so far is done.
  void finish();

 private:
  void run();

  std::mutex mutex_;
  std::condition_variable changed_;
  std::deque<std::function<void()>> waiting_;
  bool writing_ = false, ending_ = false;
  std::thread thread_;
};

}  // namespace platform::sdl
