#pragma once
// The base of every popup. A popup class names its template with a PathAttribute
// "Prefabs/UI/Popup/<ClassName>"; PopupManager shows it inside its own blocker.
//
// Close gives the popup back to the pool (a plain copy is destroyed instead), then has the manager
// call OnClose and give the blocker back, then clears IsOpen. OnClose therefore runs while the
// popup is already inactive under the pool's holder.
#include "platform/engine/Behaviour.h"

namespace Krothals {

class PopupBase : public engine::Behaviour {
 public:
  // Whether the blocker behind the popup dims the screen.
  bool UseBackgroundDim = true;
  // Raised by popups that want to say they show; Close clears it.
  bool IsOpen = false;

  // Called once the popup has been placed in its blocker.
  virtual void OnOpen() {}
  // Called by the manager once the popup has been closed.
  virtual void OnClose() {}
  // Closes the popup. Closing it again finds nothing to give back.
  virtual void Close();
};

}  // namespace Krothals
