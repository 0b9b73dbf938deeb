// The strict reading shared by every line of the network: words split by one
// blank each, whole numbers written the one way (no sign, no leading zero),
// nothing but printable ASCII.
#pragma once

#include <cstdint>
#include <optional>
#include <string_view>
#include <vector>

namespace platform::net {

// The words of a line, or nothing when it has a byte outside '!'..'~' other
// than the single blanks between words (so no blank at either end).
std::optional<std::vector<std::string_view>> strict_words(std::string_view line);

std::optional<std::int64_t> strict_whole(std::string_view text, std::int64_t low, std::int64_t high);

// A name the script language reads as a key (key_from_name).
bool is_key_name(std::string_view name);

}  // namespace platform::net
