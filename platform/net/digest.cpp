/*
 * Hashes the screen's bytes and uses the result as the starting value for the state's, which
 * equals one hash over both joined.
 */
#include "platform/net/digest.h"

#include "platform/frame/screen_bytes.h"

namespace platform::net {

std::uint64_t fnv1a_64(std::string_view bytes, std::uint64_t hash) {
  for (const char c : bytes) {
    // Without the cast, a signed char above 127 would set the upper bits too and change the hash.
    hash ^= static_cast<unsigned char>(c);
    hash *= 0x100000001b3ULL;
  }
  return hash;
}

std::uint64_t game_digest(const Screen& screen, const std::string& state_json) {
  return fnv1a_64(state_json, fnv1a_64(screen_bytes(screen)));
}

}  // namespace platform::net
