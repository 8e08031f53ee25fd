#pragma once
// Keeps at most one of its toggles on (Toggle.h). With AllowSwitchOff the one that is on may be
// turned off, leaving none.
#include <vector>

#include "platform/engine/Behaviour.h"
#include "platform/engine/Ref.h"

namespace ui {

class Toggle;

class ToggleGroup : public engine::Behaviour {
 public:
  bool AllowSwitchOff = false;

  bool AnyTogglesOn() const;
  // The toggles that are on, in joining order.
  std::vector<Toggle*> ActiveToggles() const;
  // Every toggle off, notifying each that changes, whatever AllowSwitchOff says.
  void SetAllTogglesOff(bool notify = true);
  // The toggles in the group, in joining order.
  std::vector<Toggle*> Toggles() const;

 private:
  friend class Toggle;
  void join(Toggle& toggle);
  void leave(Toggle& toggle);
  // `on` has turned on: the others go off.
  void toggleOn(Toggle& on, bool notify);

  std::vector<engine::Ref<Toggle>> toggles_;
};

}  // namespace ui
