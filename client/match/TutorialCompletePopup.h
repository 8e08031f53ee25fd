#pragma once
// The popup that ends the tutorial match. Its confirm button closes it and then runs the callback
// given to ShowPopup, when one was given. A pooled copy forgets the callback of its last use when
// it is enabled again.
#include <functional>

#include "client/shell/PathAttribute.h"
#include "client/shell/PopupBase.h"
#include "platform/engine/Ref.h"
#include "platform/ui/Button.h"

namespace Krothals {

class TutorialCompletePopup final : public PopupBase {
 public:
  static constexpr PathAttribute<TutorialCompletePopup> TemplatePath{"Prefabs/UI/Popup/TutorialCompletePopup"};

  // Authored.
  engine::Ref<ui::Button> ConfirmButton;

  void ShowPopup(std::function<void()> confirmCallback);
  void OnClickConfirmButton();

  // The authored template: a panel with the completion text and the confirm button.
  static void BuildTemplate(engine::GameObject& root);

 protected:
  void Start() override;
  void OnEnable() override;

 private:
  std::function<void()> confirmCallback;
};

}  // namespace Krothals
