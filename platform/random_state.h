// The random generator's state behind random_unit and seed_random.
#pragma once

#include <cstdint>

namespace platform {

constexpr std::uint32_t initial_random_state = 327'680;  // 0x050000

// The generator's state, for the headless runner's state dump and for tests.
extern std::uint32_t random_state;

}  // namespace platform
