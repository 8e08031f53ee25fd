#pragma once
// UTF-8 checks for text that crosses the codec's boundary.
#include <string>
#include <string_view>

namespace nrbf {

// True when `text` is well-formed UTF-8 (no overlong forms, surrogates or values past U+10FFFF).
bool IsValidUtf8(std::string_view text);

// Appends `text` to `out`, each maximal ill-formed part replaced by U+FFFD.
void AppendRepairedUtf8(std::string& out, std::string_view text);

}  // namespace nrbf
