#include "Layers.h"

#include <array>
#include <utility>

namespace engine::Layers {

namespace {

constexpr std::array<std::pair<int32_t, std::string_view>, 10> kLayers{{
    {Default, "Default"},
    {TransparentFX, "TransparentFX"},
    {IgnoreRaycast, "Ignore Raycast"},
    {Water, "Water"},
    {UI, "UI"},
    {Character, "Character"},
    {Item, "Item"},
    {Projectile, "Projectile"},
    {Train, "Train"},
    {Environment, "Environment"},
}};
constexpr std::pair<int32_t, std::string_view> kRenderUnit{RenderUnit, "RenderUnit"};

}  // namespace

int32_t NameToLayer(std::string_view name) {
  for (const auto& [layer, layerName] : kLayers)
    if (layerName == name) return layer;
  if (kRenderUnit.second == name) return kRenderUnit.first;
  return -1;
}

std::string_view LayerToName(int32_t layer) {
  for (const auto& [number, layerName] : kLayers)
    if (number == layer) return layerName;
  if (kRenderUnit.first == layer) return kRenderUnit.second;
  return {};
}

}  // namespace engine::Layers
