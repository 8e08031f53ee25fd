#pragma once
// UTF-8 repair for text that arrives from outside (bit streams, files).
#include <string>
#include <string_view>

namespace simkit {

// `text` with every ill-formed part replaced by U+FFFD (EF BF BD): one replacement per maximal
// subpart of an ill-formed sequence, the usual Unicode practice. A maximal subpart is the longest
// prefix of a well-formed sequence that the input holds, or a single byte when no well-formed
// sequence starts there (C0, C1, F5..FF, lone continuation bytes). Overlong forms, surrogates
// (ED A0..BF ..) and code points above U+10FFFF are ill-formed. Valid text comes back unchanged.
std::string SanitizeUtf8(std::string_view text);

}  // namespace simkit
