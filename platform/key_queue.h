// The key presses not yet taken by poll_key, in the order they were made.
// The window's thread adds to it and the game's thread takes from it.
#pragma once

#include <cstddef>
#include <deque>
#include <mutex>
#include <optional>
#include <string>

namespace platform {

class KeyQueue {
 public:
  // The PC keyboard buffer the game was written for: a press beyond it is
  // lost, so a burst of keys never leaves a backlog.
  static constexpr std::size_t capacity = 15;

  // Returns false when the press was dropped: the queue was full, or it is a
  // key's auto-repeat and a press is already waiting (so a held key acts as
  // fast as the game takes it, never faster).
  bool push(std::string key, bool repeat = false);
  std::optional<std::string> pop();
  bool empty() const;

 private:
  mutable std::mutex mutex_;
  std::deque<std::string> keys_;
};

}  // namespace platform
