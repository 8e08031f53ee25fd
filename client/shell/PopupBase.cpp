/*
 * Closing releases the popup's object before PopupManager looks up its entry by address and
 * unlists it.
 */
#include "PopupBase.h"

#include "InstanceManager.h"
#include "PopupManager.h"

namespace Krothals {

void PopupBase::Close() {
  InstanceManager::ReturnOrDestroy(&GetGameObject());
  if (PopupManager* manager = PopupManager::Instance()) manager->RemovePopup(this);
  IsOpen = false;
}

}  // namespace Krothals
