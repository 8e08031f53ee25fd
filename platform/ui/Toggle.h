#pragma once
// An on/off control. A click flips it while it takes input; every change of IsOn (by a click or by
// SetIsOn) calls the OnValueChanged listeners with the new value, SetIsOnWithoutNotify none.
//
// In a ToggleGroup (both active and enabled) at most one toggle is on: one that turns on turns the
// others off, and unless the group allows switching off, the one that is on cannot be turned off
// by itself (a click on it or SetIsOn(false) leaves it on, with no call).
#include "EventHandlers.h"
#include "Selectable.h"
#include "platform/engine/Event.h"
#include "platform/engine/Ref.h"

namespace ui {

class ToggleGroup;

class Toggle : public Selectable, public IPointerClickHandler {
 public:
  engine::Event<bool> OnValueChanged;

  bool IsOn() const { return isOn_; }
  void SetIsOn(bool on) { set(on, true); }
  void SetIsOnWithoutNotify(bool on) { set(on, false); }

  // Leaves the old group and joins `group` (none: no group). A toggle that is on and joins turns
  // the group's others off.
  void SetGroup(ToggleGroup* group);
  ToggleGroup* Group() const { return group_.Get(); }

  // Flips the toggle; false, with no change, when it takes no input now.
  bool Click();
  void OnPointerClick(PointerEventData&) override { Click(); }

 protected:
  void OnDestroy() override;

 private:
  friend class ToggleGroup;
  void set(bool on, bool notify);
  bool groupActive() const;

  bool isOn_ = false;
  engine::Ref<ToggleGroup> group_;
};

}  // namespace ui
