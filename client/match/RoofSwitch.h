#pragma once
// A building's roof: it fades out while the followed character stands inside the building of its
// Index and back in once it leaves, at 8 alpha per second of scaled time, by the colour alpha of
// every mesh renderer's material under HideObjects (each renderer's own copy, taken at start).
#include <cstdint>
#include <vector>

#include "platform/engine/Behaviour.h"
#include "platform/engine/GameObject.h"
#include "platform/engine/Ref.h"
#include "platform/render/Renderer.h"

namespace Krothals {

class RoofSwitch : public engine::Behaviour {
 public:
  static constexpr float kAlphaPerSecond = 8;

  // Authored: the building index it belongs to, and the objects it fades.
  int32_t Index = 0;
  std::vector<engine::Ref<engine::GameObject>> HideObjects;

  float CurrentAlpha() const { return currentAlpha; }

 protected:
  void Start() override;
  void Update() override;

 private:
  // The alpha it moves towards: 0 inside its building, else 1.
  float targetAlpha() const;

  float currentAlpha = 1;
  // The renderers whose own material (slot 0) it fades; the material lives with its renderer.
  std::vector<engine::Ref<render::MeshRenderer>> materials;
};

}  // namespace Krothals
