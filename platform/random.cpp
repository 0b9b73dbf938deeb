// The 24-bit generator: state <- (state * 0xFD43FD + 0xC39EC3) mod 2^24.
#include <cstdint>
#include <cstring>

#include "platform/pacing.h"
#include "platform/random_state.h"
#include "platform/services.h"

namespace platform {
std::uint32_t random_state = initial_random_state;
}

float random_unit() {
  platform::count_call();
  // Wrapping at 32 bits does no harm, as only the low 24 are kept. From 0x050000 the next state is
  // 0xB49EC3, returned as about 0.7055.
  platform::random_state = (platform::random_state * 16'598'013u + 12'820'163u) & 0xFF'FFFFu;
  return static_cast<float>(platform::random_state) / 16'777'216.0f;
}

void seed_random(double value) {
  platform::count_call();
  std::uint64_t bits;
  std::memcpy(&bits, &value, sizeof bits);  // std::bit_cast, which the browser's C++ library lacks
  const std::uint32_t w2 = (bits >> 32) & 0xFFFF;
  const std::uint32_t w3 = (bits >> 48) & 0xFFFF;
  // The old low byte survives, so one seed can start different sequences: 1.0 gives 0x3FF000 plus
  // that byte.
  platform::random_state = ((w3 ^ w2) << 8) | (platform::random_state & 0xFF);
}
