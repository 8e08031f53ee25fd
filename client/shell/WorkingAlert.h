#pragma once
// Marks a feature that is not built yet: its button shows a fixed notice box.
#include "platform/engine/Behaviour.h"
#include "platform/engine/Ref.h"
#include "platform/ui/Button.h"

namespace Krothals {

class WorkingAlert final : public engine::Behaviour {
 public:
  static constexpr const char* kTitle = "구현 예정";
  static constexpr const char* kCaption = "개발 준비 중인 기능입니다.";

  engine::Ref<ui::Button> Button;

 protected:
  void Start() override;
};

}  // namespace Krothals
