#include "WorkingAlert.h"

#include "CommonPopup.h"
#include "PopupManager.h"

namespace Krothals {

void WorkingAlert::Start() {
  if (ui::Button* button = Button.Get()) {
    button->OnClick.Add([] {
      if (PopupManager* manager = PopupManager::Instance()) manager->ShowCommonPopup(kTitle, kCaption);
    });
  }
}

}  // namespace Krothals
