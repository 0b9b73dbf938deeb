/*
 * Defines the match's shared globals: every number and badge word starts at zero, match_next at
 * frame.
 */
#include "match/state.h"

#define DEFINE_MATCH_NUMBER(name) float name = 0;
MATCH_NUMBERS(DEFINE_MATCH_NUMBER)
#undef DEFINE_MATCH_NUMBER

std::array<float, 8> centre_probes{};
KeyText match_key;
std::array<std::int32_t, 202> side1_badge_image{};
std::array<std::int32_t, 203> side2_badge_image{};
MatchStep match_next = MatchStep::frame;
