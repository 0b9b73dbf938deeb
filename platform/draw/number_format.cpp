#include "platform/draw/number_format.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>

#include "platform/host.h"

namespace {

constexpr int significant_digits = 7;

// The value's digits rounded to 7 significant ones, trailing zeros dropped,
// and the power of ten of the last kept digit: value = digits * 10^e.
struct Decimal {
  std::string digits;
  int e = 0;
};

Decimal round_to_significant_digits(float magnitude) {
  if (magnitude == 0) return {"0", 0};
  // Every float has a finite decimal expansion; 120 places hold all of it, so
  // the rounding below sees the exact value, not an already rounded one. The C
  // library prints it exactly, as std::to_chars would; the browser's C++
  // library has no floating-point to_chars.
  char text[160];
  std::snprintf(text, sizeof text, "%.120e", static_cast<double>(magnitude));
  const std::string all(text);
  const auto e_at = all.find('e');
  int first_exponent = std::atoi(all.c_str() + e_at + 1);
  std::string digits = all.substr(0, 1) + all.substr(2, e_at - 2);

  const bool round_up = digits[significant_digits] >= '5';
  digits.resize(significant_digits);
  if (round_up) {
    int i = significant_digits - 1;
    for (; i >= 0 && digits[i] == '9'; --i) digits[i] = '0';
    if (i >= 0) {
      ++digits[i];
    } else {
      digits.insert(digits.begin(), '1');
      digits.pop_back();
      ++first_exponent;
    }
  }
  digits.erase(digits.find_last_not_of('0') + 1);
  return {digits, first_exponent - static_cast<int>(digits.size()) + 1};
}

std::string exponent_text(int exponent) {
  std::string text = exponent < 0 ? "-" : "+";
  const std::string magnitude = std::to_string(std::abs(exponent));
  if (magnitude.size() < 2) text += '0';
  return text + magnitude;
}

// Built by appending (g++ 12 misreads prepending to a string as an overlapping copy).
std::string digits_text(const Decimal& number) {
  const auto& digits = number.digits;
  const int n = static_cast<int>(digits.size()), e = number.e;
  std::string text;
  if (std::abs(e) > significant_digits || n + e > significant_digits) {
    text.append(digits, 0, 1);
    if (n > 1) text.append(".").append(digits, 1);
    return text.append("E").append(exponent_text(n + e - 1));
  }
  if (e >= 0) return text.append(digits).append(static_cast<std::size_t>(e), '0');
  if (n + e > 0) return text.append(digits, 0, n + e).append(".").append(digits, n + e);
  return text.append(".").append(static_cast<std::size_t>(-(n + e)), '0').append(digits);
}

}  // namespace

std::string format_number(float value) {
  // The game's reals are the machine's, which hold no infinities or NaNs:
  // reaching one is an arithmetic overflow.
  if (!std::isfinite(value)) platform::stop("Overflow");
  std::string text = value < 0 ? "-" : " ";
  // A whole number under 10^7 is its own seven digits: the clock prints two a tick.
  if (std::fabs(value) < 1e7f && value == std::trunc(value))
    return text.append(std::to_string(static_cast<long>(std::fabs(value)))).append(" ");
  return text.append(digits_text(round_to_significant_digits(std::fabs(value)))).append(" ");
}
