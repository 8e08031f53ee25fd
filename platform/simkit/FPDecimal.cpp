#include "FPDecimal.h"

#include <cstdint>
#include <limits>
#include <string>

namespace simkit {

namespace {

bool IsDigit(char c) { return c >= '0' && c <= '9'; }

}  // namespace

Result<FP> FPFromDecimal(std::string_view text) {
  auto bad = [&] { return Result<FP>::Fail("\"" + std::string(text) + "\" is not a decimal number"); };
  size_t i = 0;
  const bool negative = i < text.size() && text[i] == '-';
  if (negative) ++i;
  std::string digits;  // integer and fraction digits, without the point
  int64_t point = 0;   // digits before the point
  const size_t intStart = i;
  while (i < text.size() && IsDigit(text[i])) digits += text[i++];
  if (i == intStart) return bad();
  point = static_cast<int64_t>(digits.size());
  if (i < text.size() && text[i] == '.') {
    ++i;
    const size_t fracStart = i;
    while (i < text.size() && IsDigit(text[i])) digits += text[i++];
    if (i == fracStart) return bad();
  }
  if (i < text.size() && (text[i] == 'e' || text[i] == 'E')) {
    ++i;
    bool expNegative = false;
    if (i < text.size() && (text[i] == '+' || text[i] == '-')) expNegative = text[i++] == '-';
    const size_t expStart = i;
    int64_t exponent = 0;
    while (i < text.size() && IsDigit(text[i])) {
      // Saturate: an exponent this large puts any nonzero value far outside the range either way.
      if (exponent < 1'000'000'000) exponent = exponent * 10 + (text[i] - '0');
      ++i;
    }
    if (i == expStart) return bad();
    point += expNegative ? -exponent : exponent;
  }
  if (i != text.size()) return bad();

  // Value = 0.d1 d2 d3 ... x 10^point with d1 the first nonzero digit.
  size_t first = digits.find_first_not_of('0');
  if (first == std::string::npos) return FP::FromRaw(0);
  point -= static_cast<int64_t>(first);
  digits.erase(0, first);
  // Below 10^-7 the value is less than half of 1 / 65536 and rounds to 0; from 10^19 on it is
  // beyond 2^63 / 65536.
  if (point < -6) return FP::FromRaw(0);
  if (point > 19) return Result<FP>::Fail("\"" + std::string(text) + "\" is out of the FP range");

  std::string intPart, fracPart;
  if (point >= 0) {
    const size_t p = static_cast<size_t>(point);
    intPart = digits.substr(0, std::min(p, digits.size()));
    if (p > digits.size()) intPart.append(p - digits.size(), '0');
    if (p < digits.size()) fracPart = digits.substr(p);
  } else {
    fracPart = std::string(static_cast<size_t>(-point), '0') + digits;
  }

  uint64_t whole = 0;  // at most 19 digits: fits
  for (char c : intPart) whole = whole * 10 + static_cast<uint64_t>(c - '0');
  // fraction x 65536 by long multiplication from the last digit: the carry out of the first digit
  // is the whole part of the product, the product's first fraction digit decides the rounding
  // (5 or more rounds up: halves go away from zero, as the sign is applied afterwards).
  uint64_t carry = 0;
  char firstProductDigit = 0;
  for (size_t k = fracPart.size(); k-- > 0;) {
    const uint64_t v = static_cast<uint64_t>(fracPart[k] - '0') * 65536 + carry;
    if (k == 0) firstProductDigit = static_cast<char>(v % 10);
    carry = v / 10;
  }
  const unsigned __int128 magnitude = static_cast<unsigned __int128>(whole) * 65536 + carry + (firstProductDigit >= 5 ? 1 : 0);
  const unsigned __int128 limit = negative ? (static_cast<unsigned __int128>(1) << 63)
                                           : static_cast<unsigned __int128>(std::numeric_limits<int64_t>::max());
  if (magnitude > limit) return Result<FP>::Fail("\"" + std::string(text) + "\" is out of the FP range");
  const uint64_t m = static_cast<uint64_t>(magnitude);
  return FP::FromRaw(negative ? static_cast<int64_t>(0 - m) : static_cast<int64_t>(m));
}

}  // namespace simkit
