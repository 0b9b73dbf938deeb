/*
 * A bounded first-in, first-out queue in which every operation holds the mutex throughout, so the
 * size check and the change after it cannot be split by another thread.
 */
#include "platform/key_queue.h"

namespace platform {

bool KeyQueue::push(std::string key, bool repeat) {
  std::lock_guard lock(mutex_);
  if (keys_.size() >= capacity || (repeat && !keys_.empty())) return false;
  keys_.push_back(std::move(key));
  return true;
}

std::optional<std::string> KeyQueue::pop() {
  std::lock_guard lock(mutex_);
  if (keys_.empty()) return std::nullopt;
  std::string key = std::move(keys_.front());
  keys_.pop_front();
  return key;
}

bool KeyQueue::empty() const {
  std::lock_guard lock(mutex_);
  return keys_.empty();
}

}  // namespace platform
