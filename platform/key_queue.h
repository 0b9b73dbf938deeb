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
  static constexpr std::size_t capacity = 256;  // a press beyond it is lost

  // Returns false when the queue was full and the press was dropped.
  bool push(std::string key);
  std::optional<std::string> pop();
  bool empty() const;

 private:
  mutable std::mutex mutex_;
  std::deque<std::string> keys_;
};

}  // namespace platform
