// The text and number functions the game applies to strings.
#include <algorithm>
#include <charconv>
#include <cerrno>
#include <cmath>
#include <cstddef>
#include <cstdlib>
#include <limits>
#include <string>

#include "platform/pacing.h"
#include "platform/services.h"

namespace {

std::size_t count_of(Whole count) {
  if (count.value() < 0) platform::stop("Illegal function call");
  return static_cast<std::size_t>(count.value());
}

bool is_digit(char c) { return c >= '0' && c <= '9'; }

// The longest start of the text that reads as a number, with blanks left out
// as the number reader does: a sign, digits with at most one point, then an
// exponent (E or D, a sign, digits). Written for from_chars: no "+", "e".
std::string number_at_start(const Text& text) {
  std::string chars = text;
  chars.erase(std::remove(chars.begin(), chars.end(), ' '), chars.end());
  std::size_t i = 0;
  const auto at = [&](std::size_t k) { return k < chars.size() ? chars[k] : '\0'; };
  const auto sign_at = [&](std::size_t k) { return at(k) == '+' || at(k) == '-'; };

  std::string number;
  if (sign_at(i)) {
    if (at(i) == '-') number += '-';
    ++i;
  }
  bool point = false;
  for (; is_digit(at(i)) || (at(i) == '.' && !point); ++i) {
    point = point || at(i) == '.';
    number += at(i);
  }
  const char marker = at(i);
  if (marker == 'E' || marker == 'e' || marker == 'D' || marker == 'd') {
    std::size_t k = i + 1;
    std::string exponent = "e";
    if (sign_at(k)) exponent += at(k++);
    if (is_digit(at(k))) {
      while (is_digit(at(k))) exponent += at(k++);
      number += exponent;
    }
  }
  return number;
}

// Whether a number that a double cannot hold is too large (not too small):
// its first significant digit stands at a power of ten of 0 or more.
bool too_large(const std::string& number) {
  const auto e_at = std::min(number.find('e'), number.size());
  const std::string mantissa = number.substr(0, e_at);
  long long exponent = 0;
  if (e_at < number.size()) {
    const char* from = number.data() + e_at + 1;
    if (*from == '+') ++from;
    const auto [end, error] = std::from_chars(from, number.data() + number.size(), exponent);
    if (error == std::errc::result_out_of_range)
      exponent = *from == '-' ? std::numeric_limits<int>::min() : std::numeric_limits<int>::max();
    (void)end;
  }
  const auto first = static_cast<long long>(mantissa.find_first_of("123456789"));
  const auto point = static_cast<long long>(std::min(mantissa.find('.'), mantissa.size()));
  const long long power = first < point ? point - first - 1 : point - first;
  return power + exponent >= 0;
}

}  // namespace

Text char_text(Whole code) {
  if (code.value() < 0 || code.value() > 255) platform::stop("Illegal function call");
  return Text(1, static_cast<char>(code.value()));
}

Text left_part(const Text& text, Whole count) {
  return text.substr(0, count_of(count));
}

Text right_part(const Text& text, Whole count) {
  const std::size_t n = count_of(count);
  return n >= text.size() ? text : text.substr(text.size() - n);
}

Text middle_part(const Text& text, Whole start, Whole count) {
  if (start.value() < 1) platform::stop("Illegal function call");
  const auto from = static_cast<std::size_t>(start.value() - 1);
  const std::size_t n = count_of(count);
  return from >= text.size() ? Text() : text.substr(from, n);
}

int text_length(const Text& text) {
  return static_cast<int>(text.size());
}

double text_value(const Text& text) {
  const std::string number = number_at_start(text);
  // strtod reads these few characters as from_chars does (which the browser's
  // C++ library lacks for reals); out of range is an infinity or a zero it
  // flags, as from_chars's result_out_of_range.
  errno = 0;
  const double value = std::strtod(number.c_str(), nullptr);
  if (errno == ERANGE && (std::isinf(value) || value == 0)) {
    if (too_large(number)) platform::stop("Overflow");
    return 0;
  }
  return value;
}

float whole_part(float value) {
  return std::floor(value);
}
