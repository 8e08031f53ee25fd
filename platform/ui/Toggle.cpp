#include "Toggle.h"

#include "ToggleGroup.h"

namespace ui {

bool Toggle::groupActive() const {
  const ToggleGroup* group = group_.Get();
  return group && group->IsActiveAndEnabled() && IsActiveAndEnabled();
}

void Toggle::set(bool on, bool notify) {
  const bool before = isOn_;
  if (groupActive()) {
    ToggleGroup& group = *group_.Get();
    if (!on) {
      isOn_ = false;
      // The only one on stays on unless the group allows none.
      if (!group.AllowSwitchOff && !group.AnyTogglesOn()) isOn_ = true;
    } else {
      isOn_ = true;
    }
    if (isOn_ && !before) group.toggleOn(*this, notify);
  } else {
    isOn_ = on;
  }
  if (notify && isOn_ != before) OnValueChanged.Invoke(isOn_);
}

void Toggle::SetGroup(ToggleGroup* group) {
  if (ToggleGroup* old = group_.Get()) old->leave(*this);
  group_ = group;
  if (group) {
    group->join(*this);
    if (isOn_ && groupActive()) group->toggleOn(*this, true);
  }
}

bool Toggle::Click() {
  if (!IsInteractable()) return false;
  SetIsOn(!isOn_);
  return true;
}

void Toggle::OnDestroy() {
  if (ToggleGroup* group = group_.Get()) group->leave(*this);
}

}  // namespace ui
