#include "platform/nrbf/Utf8.h"

#include <cstdint>

namespace nrbf {
namespace {

// Length of the well-formed sequence at text[i], or 0 with `consumed` set to the bytes of the
// maximal ill-formed part that starts there.
size_t SequenceAt(std::string_view text, size_t i, size_t& consumed) {
  const auto b = static_cast<uint8_t>(text[i]);
  size_t length;
  uint8_t low = 0x80, high = 0xBF;
  if (b >= 0xC2 && b <= 0xDF) {
    length = 2;
  } else if (b >= 0xE0 && b <= 0xEF) {
    length = 3;
    if (b == 0xE0) low = 0xA0;   // overlong
    if (b == 0xED) high = 0x9F;  // surrogates
  } else if (b >= 0xF0 && b <= 0xF4) {
    length = 4;
    if (b == 0xF0) low = 0x90;   // overlong
    if (b == 0xF4) high = 0x8F;  // past U+10FFFF
  } else {
    consumed = 1;
    return 0;
  }
  size_t k = 1;
  for (; k < length && i + k < text.size(); ++k) {
    const auto c = static_cast<uint8_t>(text[i + k]);
    if (k == 1 ? (c < low || c > high) : (c < 0x80 || c > 0xBF)) break;
  }
  if (k == length) return length;
  consumed = k;
  return 0;
}

}  // namespace

bool IsValidUtf8(std::string_view text) {
  size_t i = 0;
  while (i < text.size()) {
    if (static_cast<uint8_t>(text[i]) < 0x80) {
      ++i;
      continue;
    }
    size_t consumed = 0;
    const size_t length = SequenceAt(text, i, consumed);
    if (length == 0) return false;
    i += length;
  }
  return true;
}

void AppendRepairedUtf8(std::string& out, std::string_view text) {
  size_t i = 0;
  while (i < text.size()) {
    if (static_cast<uint8_t>(text[i]) < 0x80) {
      out.push_back(text[i++]);
      continue;
    }
    size_t consumed = 0;
    const size_t length = SequenceAt(text, i, consumed);
    if (length > 0) {
      out.append(text.substr(i, length));
      i += length;
    } else {
      out.append("\xEF\xBF\xBD");
      i += consumed;
    }
  }
}

}  // namespace nrbf
