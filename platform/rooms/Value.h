#pragma once
// One custom property value or event payload, as the room protocol stores it: a boxed int, long,
// float, bool, string, byte array, int array or string array. Two values are equal only when they
// hold the same type and the same contents (an int 1 never equals a long 1).
#include <cstdint>
#include <string>
#include <variant>
#include <vector>

namespace rooms {

using Bytes = std::vector<uint8_t>;

using Value = std::variant<bool, int32_t, int64_t, float, std::string, Bytes, std::vector<int32_t>,
                           std::vector<std::string>>;

}  // namespace rooms
