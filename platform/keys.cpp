// poll_key: one press from the key queue, or an empty text at once.
#include "platform/pacing.h"
#include "platform/services.h"

KeyText poll_key() {
  if (auto key = platform::host().take_key()) {
    platform::count_call();
    return *key;
  }
  platform::idle_read(platform::IdleRead::empty_key_poll);
  if (auto key = platform::host().take_key()) {  // it came while the poll waited
    platform::count_call();
    return *key;
  }
  return {};
}
