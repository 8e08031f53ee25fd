#pragma once
// A floating damage or heal number (template "Prefabs/DamageText", pooled). SetText shows the
// value in the colour of its kind and floats it away on scaled engine time: 0.1 s up at 300 units
// per second, then 0.3 s down at 50 units per second while the text fades to 1 - t (it ends near
// 0.7, not 0); then the number goes back to the pool.
#include <cstdint>

#include "client/shell/PathAttribute.h"
#include "platform/engine/Behaviour.h"
#include "platform/engine/Ref.h"
#include "platform/engine/Routine.h"
#include "platform/engine/RoutineHandle.h"
#include "platform/ui/Color.h"
#include "platform/ui/Text.h"

namespace engine {
class GameObject;
}

namespace Krothals {

class DamageText : public engine::Behaviour {
 public:
  static constexpr PathAttribute<DamageText> TemplatePath{"Prefabs/DamageText"};
  enum class Type : int32_t { HitDamage = 0, HurtDamage = 1, Healed = 2 };

  static constexpr double kRiseSeconds = 0.1;
  static constexpr float kRiseSpeed = 300;
  static constexpr double kFallSeconds = 0.3;
  static constexpr float kFallSpeed = 50;

  engine::Ref<ui::Text> text;  // authored

  // White, red, green.
  static ui::Color ColorOf(Type type);
  void SetText(int32_t value, Type type);

  // The authored template: a text, 40 units high.
  static void BuildTemplate(engine::GameObject& root);

 protected:
  void OnDisable() override;

 private:
  static engine::Routine animate(DamageText* self);
  void move(float dy);

  engine::RoutineHandle routine;
};

}  // namespace Krothals
