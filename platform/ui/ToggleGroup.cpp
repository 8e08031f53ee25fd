#include "ToggleGroup.h"

#include <algorithm>

#include "Toggle.h"

namespace ui {

bool ToggleGroup::AnyTogglesOn() const {
  return std::any_of(toggles_.begin(), toggles_.end(), [](const engine::Ref<Toggle>& t) { return t && t->IsOn(); });
}

std::vector<Toggle*> ToggleGroup::ActiveToggles() const {
  std::vector<Toggle*> on;
  for (const auto& t : toggles_) {
    if (t && t->IsOn()) on.push_back(t.Get());
  }
  return on;
}

std::vector<Toggle*> ToggleGroup::Toggles() const {
  std::vector<Toggle*> all;
  for (const auto& t : toggles_) {
    if (t) all.push_back(t.Get());
  }
  return all;
}

void ToggleGroup::SetAllTogglesOff(bool notify) {
  const bool allow = AllowSwitchOff;
  AllowSwitchOff = true;
  for (Toggle* t : Toggles()) t->set(false, notify);
  AllowSwitchOff = allow;
}

void ToggleGroup::join(Toggle& toggle) {
  std::erase_if(toggles_, [](const engine::Ref<Toggle>& t) { return !t; });
  toggles_.push_back(&toggle);
}

void ToggleGroup::leave(Toggle& toggle) {
  std::erase_if(toggles_, [&](const engine::Ref<Toggle>& t) { return !t || t.Get() == &toggle; });
}

void ToggleGroup::toggleOn(Toggle& on, bool notify) {
  for (Toggle* t : Toggles()) {
    if (t == &on || !t->IsOn()) continue;
    t->isOn_ = false;
    if (notify) t->OnValueChanged.Invoke(false);
  }
}

}  // namespace ui
