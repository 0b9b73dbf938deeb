/*
 * Copies at most `longest` bytes between two quotes; an escaped byte counts once towards that
 * limit though it fills four characters.
 */
#include "platform/shown_text.h"

namespace platform {

std::string shown_text(std::string_view text, std::size_t longest, std::string_view quote) {
  std::string out(quote);
  for (const char c : text.substr(0, longest)) {
    const auto byte = static_cast<unsigned char>(c);
    if (byte >= 0x20 && byte < 0x7f) {
      out += c;
    } else {
      constexpr char digits[] = "0123456789abcdef";
      // Byte 0x1b splits into 1 and 11, giving \x1b.
      out += {'\\', 'x', digits[byte >> 4], digits[byte & 15]};
    }
  }
  out += quote;
  if (text.size() > longest) out += "...";
  return out;
}

}  // namespace platform
