#pragma once
// Layer names of the scene objects: a fixed table of the project's layers by number, for code
// that speaks of layers by name ("Default", "UI", ...). Unknown names give -1, unknown numbers an
// empty name.
#include <cstdint>
#include <string_view>

namespace engine::Layers {

inline constexpr int32_t Default = 0;
inline constexpr int32_t TransparentFX = 1;
inline constexpr int32_t IgnoreRaycast = 2;
inline constexpr int32_t Water = 4;
inline constexpr int32_t UI = 5;
// The match's entity views and what they carry.
inline constexpr int32_t Character = 8;
inline constexpr int32_t Item = 9;
inline constexpr int32_t Projectile = 10;
inline constexpr int32_t Train = 11;
inline constexpr int32_t Environment = 12;
// Models drawn by the lobby's unit renderer.
inline constexpr int32_t RenderUnit = 13;

int32_t NameToLayer(std::string_view name);
std::string_view LayerToName(int32_t layer);

}  // namespace engine::Layers
