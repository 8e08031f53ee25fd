#include "Utf8.h"

#include <cstdint>

namespace simkit {

namespace {

constexpr std::string_view kReplacement = "\xEF\xBF\xBD";

struct LeadInfo {
  int length;          // bytes of the whole sequence; 0 for a byte that cannot lead one
  uint8_t secondLow;   // allowed range of the second byte (it excludes overlongs, surrogates
  uint8_t secondHigh;  // and code points above U+10FFFF)
};

constexpr LeadInfo Lead(uint8_t b) {
  if (b >= 0xC2 && b <= 0xDF) return {2, 0x80, 0xBF};
  if (b == 0xE0) return {3, 0xA0, 0xBF};
  if (b == 0xED) return {3, 0x80, 0x9F};
  if (b >= 0xE1 && b <= 0xEF) return {3, 0x80, 0xBF};
  if (b == 0xF0) return {4, 0x90, 0xBF};
  if (b >= 0xF1 && b <= 0xF3) return {4, 0x80, 0xBF};
  if (b == 0xF4) return {4, 0x80, 0x8F};
  return {0, 0, 0};
}

}  // namespace

std::string SanitizeUtf8(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  const size_t n = text.size();
  size_t i = 0;
  while (i < n) {
    const uint8_t b = static_cast<uint8_t>(text[i]);
    if (b < 0x80) {
      out.push_back(static_cast<char>(b));
      ++i;
      continue;
    }
    const LeadInfo lead = Lead(b);
    if (lead.length == 0) {
      out += kReplacement;
      ++i;
      continue;
    }
    // Walk the sequence; stop at the first byte that does not fit, which then starts afresh.
    size_t j = i + 1;
    bool complete = false;
    if (j < n && static_cast<uint8_t>(text[j]) >= lead.secondLow &&
        static_cast<uint8_t>(text[j]) <= lead.secondHigh) {
      ++j;
      while (j < i + static_cast<size_t>(lead.length) && j < n &&
             (static_cast<uint8_t>(text[j]) & 0xC0) == 0x80) {
        ++j;
      }
      complete = j == i + static_cast<size_t>(lead.length);
    }
    if (complete) {
      out.append(text.substr(i, j - i));
    } else {
      out += kReplacement;
    }
    i = j;
  }
  return out;
}

}  // namespace simkit
