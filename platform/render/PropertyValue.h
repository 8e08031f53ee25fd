#pragma once
// The value of a material property or a global shader value.
#include <cstdint>
#include <memory>
#include <variant>

#include "platform/engine/Color.h"
#include "platform/engine/Resource.h"

namespace render {

struct Vector4 {
  float X = 0;
  float Y = 0;
  float Z = 0;
  float W = 0;
  constexpr bool operator==(const Vector4&) const = default;
};

using Texture = std::shared_ptr<const engine::Resource>;
using PropertyValue = std::variant<float, int32_t, Vector4, engine::Color, Texture>;

}  // namespace render
