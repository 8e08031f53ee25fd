#include "CommonPopup.h"

#include <utility>

#include "platform/engine/App.h"
#include "platform/ui/RectTransform.h"

namespace Krothals {

namespace {

void SetText(ui::Text* text, const std::optional<std::string>& value) {
  if (!text) return;
  const bool shown = value && !value->empty();
  text->GetGameObject().SetActive(shown);
  if (shown) text->Value = *value;
}

void SetLocalX(ui::Button* button, float x) {
  if (!button) return;
  if (auto* rect = button->GetGameObject().GetComponent<ui::RectTransform>()) {
    rect->SetLocalPosition({x, rect->LocalPosition().Y});
  }
}

}  // namespace

std::string CommonPopup::localized(std::string_view key) {
  return TextLookup ? TextLookup(key) : std::string(key);
}

void CommonPopup::Start() {
  // Once per copy: a pooled copy keeps its listeners.
  if (ui::Button* confirm = ConfirmButton.Get()) confirm->OnClick.Add([this] { OnClickConfirmButton(); });
  if (ui::Button* cancel = CancelButton.Get()) cancel->OnClick.Add([this] { OnClickCancelButton(); });
}

void CommonPopup::SetTitle(const std::optional<std::string>& value) { SetText(TitleText.Get(), value); }

void CommonPopup::SetCaption(const std::optional<std::string>& value) { SetText(CaptionText.Get(), value); }

void CommonPopup::SetButtons(std::optional<std::string> confirmText, std::function<void()> confirmCallback_,
                             std::optional<std::string> cancelText, std::function<void()> cancelCallback_,
                             bool highlightConfirm) {
  if (ui::Text* text = ConfirmText.Get()) text->Value = confirmText ? *confirmText : localized("ButtonOK");
  confirmCallback = std::move(confirmCallback_);

  const bool twoButtons = static_cast<bool>(cancelCallback_) || (cancelText && !cancelText->empty());
  if (twoButtons) {
    if (ui::Text* text = CancelText.Get()) text->Value = cancelText ? *cancelText : localized("ButtonCancel");
    cancelCallback = std::move(cancelCallback_);
    if (ui::Button* cancel = CancelButton.Get()) cancel->GetGameObject().SetActive(true);
    SetLocalX(ConfirmButton.Get(), kTwoButtonOffset);
    SetLocalX(CancelButton.Get(), -kTwoButtonOffset);
  } else {
    // No cancel callback of an earlier use may survive into this one.
    cancelCallback = nullptr;
    if (ui::Button* cancel = CancelButton.Get()) cancel->GetGameObject().SetActive(false);
    SetLocalX(ConfirmButton.Get(), 0);
  }
  if (ui::Image* image = ConfirmButtonImage.Get()) {
    image->SetSprite(highlightConfirm ? HighlightButtonSprite : NormalButtonSprite);
  }
}

void CommonPopup::OnClickConfirmButton() {
  // The callback is taken first: it may reopen this same pooled box and set a new one.
  std::function<void()> callback = confirmCallback;
  Close();
  if (callback) callback();
}

void CommonPopup::OnClickCancelButton() {
  std::function<void()> callback = cancelCallback;
  Close();
  if (callback) callback();
}

void CommonPopup::BuildTemplate(engine::GameObject& root) {
  engine::App& app = root.GetApp();
  auto* rect = root.AddComponent<ui::RectTransform>();
  rect->SizeDelta = {720, 420};
  // The box itself takes touches, so a tap on it does not reach the blocker behind.
  root.AddComponent<ui::Image>();

  const auto makeText = [&app](engine::GameObject& parent, const char* name, ui::Vector2 at, ui::Vector2 size) {
    engine::GameObject* object = app.CreateObject(name, &parent);
    auto* r = object->AddComponent<ui::RectTransform>();
    r->AnchoredPosition = at;
    r->SizeDelta = size;
    return object->AddComponent<ui::Text>();
  };
  const auto makeButton = [&app](engine::GameObject& parent, const char* name, float x) {
    engine::GameObject* object = app.CreateObject(name, &parent);
    auto* r = object->AddComponent<ui::RectTransform>();
    r->AnchoredPosition = {x, -140};
    r->SizeDelta = {300, 96};
    object->AddComponent<ui::Image>();
    return object->AddComponent<ui::Button>();
  };

  auto* self = root.AddComponent<CommonPopup>();
  self->TitleText = makeText(root, "TitleText", {0, 160}, {640, 64});
  self->CaptionText = makeText(root, "CaptionText", {0, 20}, {640, 200});
  ui::Button* confirm = makeButton(root, "ConfirmButton", kTwoButtonOffset);
  ui::Button* cancel = makeButton(root, "CancelButton", -kTwoButtonOffset);
  self->ConfirmButton = confirm;
  self->CancelButton = cancel;
  self->ConfirmButtonImage = confirm->GetGameObject().GetComponent<ui::Image>();
  self->ConfirmText = makeText(confirm->GetGameObject(), "Text", {0, 0}, {280, 80});
  self->CancelText = makeText(cancel->GetGameObject(), "Text", {0, 0}, {280, 80});
  self->NormalButtonSprite = app.Resources().Load<engine::Sprite>(kNormalButtonSpritePath);
  self->HighlightButtonSprite = app.Resources().Load<engine::Sprite>(kHighlightButtonSpritePath);
}

}  // namespace Krothals
