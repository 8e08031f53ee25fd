#pragma once
// A marker on the match screen's map: a border in its owner's colour around an icon.
#include <memory>
#include <string>

#include "platform/engine/Behaviour.h"
#include "platform/engine/Ref.h"
#include "platform/engine/Template.h"
#include "platform/ui/Color.h"
#include "platform/ui/Image.h"
#include "platform/ui/RectTransform.h"

namespace Krothals {

class MatchScreenPositionObject final : public engine::Behaviour {
 public:
  static constexpr ui::Color LocalPlayerBorder{24 / 255.0f, 215 / 255.0f, 164 / 255.0f, 1};
  static constexpr ui::Color EnemyBorder{215 / 255.0f, 24 / 255.0f, 27 / 255.0f, 1};
  static constexpr ui::Color NPCBorder{215 / 255.0f, 24 / 255.0f, 27 / 255.0f, 1};
  static constexpr ui::Color BossNPCBorder{242 / 255.0f, 210 / 255.0f, 27 / 255.0f, 1};

  engine::Ref<ui::Image> Border;
  engine::Ref<ui::Image> Icon;

  ui::RectTransform* Rect() const { return GetComponent<ui::RectTransform>(); }
  // The marker's place in its root's units.
  ui::Vector2 Position() const;
  void SetPosition(ui::Vector2 position);
  void SetBorder(ui::Color color);
  // The sprite at `path` (none when there is none).
  void SetIcon(const std::string& path);

  // The authored marker: a 40 × 40 border with the icon inside.
  static void BuildTemplate(engine::GameObject& root);
  static std::shared_ptr<const engine::Template> MakeTemplate();
};

}  // namespace Krothals
