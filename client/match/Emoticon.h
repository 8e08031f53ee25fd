#pragma once
// The bubble with a face above a player's robot (template "Prefabs/Game/Emoticon", pooled). It
// lies under the match controller's 3D-UI root; its owner places it over the followed object each
// frame (UpdatePosition). Its authored animation pops it up, holds it and shrinks it away on
// scaled time, and at its end calls OnTweenCompleted, which gives the bubble back to the pool.
#include <cstdint>
#include <memory>
#include <vector>

#include "client/shell/PathAttribute.h"
#include "platform/engine/Behaviour.h"
#include "platform/engine/GameObject.h"
#include "platform/engine/Ref.h"
#include "platform/engine/Sprite.h"
#include "platform/engine/Vector3.h"
#include "platform/ui/Image.h"

namespace Krothals {

class Emoticon : public engine::Behaviour {
 public:
  static constexpr PathAttribute<Emoticon> TemplatePath{"Prefabs/Game/Emoticon"};
  // The faces, "Sprites/Emoticon/Emoticon0" and on; the picker shows the same ones.
  static constexpr const char* kSpritePath = "Sprites/Emoticon/Emoticon";
  static constexpr int32_t kFaceCount = 5;
  // The authored animation: pop-up, hold, shrink (scaled seconds).
  static constexpr double kPopSeconds = 0.2;
  static constexpr double kHoldSeconds = 1.6;
  static constexpr double kShrinkSeconds = 0.2;

  // Authored.
  engine::Ref<ui::Image> Image;
  std::vector<std::shared_ptr<const engine::Sprite>> Images;  // by emoticon index

  engine::GameObject* FollowObject() const { return followObject.Get(); }
  engine::Vector3 Offset() const { return offset; }
  // Whether `index` names one of the faces.
  bool HasImage(int32_t index) const { return index >= 0 && static_cast<size_t>(index) < Images.size(); }

  // Parents the bubble under the match controller's 3D-UI root (keeping its local placement),
  // follows `follow` at `offset` (world units) and shows face `index` (none outside Images).
  void Initialize(engine::GameObject* follow, engine::Vector3 offset, int32_t index);
  // Its local position on its canvas: where the followed object's position plus the offset is seen
  // through the main camera. Nothing without a followed object, a canvas or a main camera.
  void UpdatePosition();
  // The end of the animation: the bubble stops following and goes back to the pool.
  void OnTweenCompleted();

  static void BuildTemplate(engine::GameObject& root);

 private:
  engine::Ref<engine::GameObject> followObject;
  engine::Vector3 offset;
};

}  // namespace Krothals
