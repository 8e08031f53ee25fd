#pragma once
// A text or binary asset (data tables, the language table): its bytes as stored.
#include <cstdint>
#include <string_view>
#include <vector>

#include "Resource.h"

namespace engine {

class TextAsset final : public Resource {
 public:
  explicit TextAsset(std::vector<uint8_t> bytes) : Bytes(std::move(bytes)) {}
  std::string_view Text() const { return {reinterpret_cast<const char*>(Bytes.data()), Bytes.size()}; }
  std::vector<uint8_t> Bytes;
};

}  // namespace engine
