#pragma once
// The click sound of a control: a pointer click on the object plays Clip as an interface effect
// while the control found on the object or below it (inactive ones included, when the component
// is made) has its own Interactable flag set.
#include <memory>

#include "platform/engine/AudioClip.h"
#include "platform/engine/Behaviour.h"
#include "platform/engine/Ref.h"
#include "platform/ui/EventHandlers.h"
#include "platform/ui/Selectable.h"

namespace Krothals {

class SelectableSound : public engine::Behaviour, public ui::IPointerClickHandler {
 public:
  std::shared_ptr<const engine::AudioClip> Clip;

  ui::Selectable* GetSelectable() const { return selectable.Get(); }
  void OnPointerClick(ui::PointerEventData& data) override;

 protected:
  void Awake() override;

 private:
  engine::Ref<ui::Selectable> selectable;
};

}  // namespace Krothals
