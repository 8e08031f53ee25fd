#pragma once
// The standard message box: a title, a text and one or two buttons. Shown through
// PopupManager::ShowCommonPopup. The box closes before a button's callback runs, so a callback
// may open the next box at once (the pool may hand it this same object).
//
// Button texts that are not given come from the language table ("ButtonOK", "ButtonCancel")
// through TextLookup, which the client sets at start; unset, the key itself is shown.
#include <functional>
#include <optional>
#include <string>
#include <string_view>

#include "PathAttribute.h"
#include "PopupBase.h"
#include "platform/engine/Ref.h"
#include "platform/engine/Sprite.h"
#include "platform/ui/Button.h"
#include "platform/ui/Image.h"
#include "platform/ui/Text.h"

namespace Krothals {

class CommonPopup final : public PopupBase {
 public:
  static constexpr PathAttribute<CommonPopup> TemplatePath{"Prefabs/UI/Popup/CommonPopup"};
  // Local x of the confirm button in the two-button form; the cancel button sits at its negative.
  static constexpr float kTwoButtonOffset = 195;

  // The localized text of a language key (set by the client at start).
  inline static std::function<std::string(std::string_view key)> TextLookup;

  engine::Ref<ui::Text> TitleText;
  engine::Ref<ui::Text> CaptionText;
  engine::Ref<ui::Text> ConfirmText;
  engine::Ref<ui::Text> CancelText;
  engine::Ref<ui::Button> ConfirmButton;
  engine::Ref<ui::Button> CancelButton;
  engine::Ref<ui::Image> ConfirmButtonImage;
  std::shared_ptr<const engine::Sprite> NormalButtonSprite;
  std::shared_ptr<const engine::Sprite> HighlightButtonSprite;

  // None or empty hides the title (the caption) text.
  void SetTitle(const std::optional<std::string>& value);
  void SetCaption(const std::optional<std::string>& value);
  // Two buttons when a cancel callback is given or the cancel text is not empty, else one.
  void SetButtons(std::optional<std::string> confirmText, std::function<void()> confirmCallback,
                  std::optional<std::string> cancelText, std::function<void()> cancelCallback,
                  bool highlightConfirm);

  void OnClickConfirmButton();
  void OnClickCancelButton();

  // The authored template. Its button sprites are the resources at these paths, when present.
  static constexpr const char* kNormalButtonSpritePath = "Sprites/UI/CommonButton_Normal";
  static constexpr const char* kHighlightButtonSpritePath = "Sprites/UI/CommonButton_Highlight";
  static void BuildTemplate(engine::GameObject& root);

 protected:
  void Start() override;

 private:
  static std::string localized(std::string_view key);

  std::function<void()> confirmCallback;
  std::function<void()> cancelCallback;
};

}  // namespace Krothals
