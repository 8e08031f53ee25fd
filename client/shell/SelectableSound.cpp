#include "SelectableSound.h"

#include "SoundManager.h"
#include "platform/engine/GameObject.h"

namespace Krothals {

void SelectableSound::Awake() { selectable = GetComponentInChildren<ui::Selectable>(true); }

void SelectableSound::OnPointerClick(ui::PointerEventData&) {
  const ui::Selectable* control = selectable.Get();
  if (!control || !control->Interactable) return;
  if (SoundManager* manager = SoundManager::Instance()) manager->PlayEffect(Clip);
}

}  // namespace Krothals
