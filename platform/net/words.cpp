/*
 * Splits lines and reads numbers so that a text is either exactly in form or refused, never
 * repaired. The words are views into the caller's line, which must outlive them.
 */
#include "platform/net/words.h"

#include <charconv>

#include "platform/script/script.h"

namespace platform::net {

std::optional<std::vector<std::string_view>> strict_words(std::string_view line) {
  std::vector<std::string_view> words;
  std::size_t start = 0;
  // The index runs one past the last byte so that the end closes the last word as a blank would.
  for (std::size_t at = 0; at <= line.size(); ++at) {
    if (at < line.size() && line[at] != ' ') {
      if (line[at] < '!' || line[at] > '~') return std::nullopt;
      continue;
    }
    if (at == start) return std::nullopt;  // an empty line, or two blanks, or one at an end
    words.push_back(line.substr(start, at - start));
    start = at + 1;
  }
  return words;
}

std::optional<std::int64_t> strict_whole(std::string_view text, std::int64_t low, std::int64_t high) {
  // "0" passes, "07" does not.
  if (text.empty() || (text.size() > 1 && text[0] == '0')) return std::nullopt;
  std::int64_t value = 0;
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
  // Refuses an overflow, a tail as in "12x", and a value out of range.
  if (error != std::errc{} || end != text.data() + text.size() || value < low || value > high) return std::nullopt;
  return value;
}

bool is_key_name(std::string_view name) { return key_from_name(name).has_value(); }

}  // namespace platform::net
