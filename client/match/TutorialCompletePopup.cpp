#include "TutorialCompletePopup.h"

#include <utility>

#include "client/server/LocaleText.h"
#include "platform/engine/App.h"
#include "platform/ui/Image.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/Text.h"

namespace Krothals {

void TutorialCompletePopup::Start() {
  // Once per copy: a pooled copy keeps its listener.
  if (ui::Button* confirm = ConfirmButton.Get()) confirm->OnClick.Add([this] { OnClickConfirmButton(); });
}

void TutorialCompletePopup::OnEnable() { confirmCallback = nullptr; }

void TutorialCompletePopup::ShowPopup(std::function<void()> callback) { confirmCallback = std::move(callback); }

void TutorialCompletePopup::OnClickConfirmButton() {
  // Taken first: the callback may show this same pooled popup again with a new one.
  std::function<void()> callback = std::exchange(confirmCallback, nullptr);
  Close();
  if (callback) callback();
}

void TutorialCompletePopup::BuildTemplate(engine::GameObject& root) {
  engine::App& app = root.GetApp();
  root.AddComponent<ui::RectTransform>()->SizeDelta = {720, 480};
  // The panel takes touches, so a tap on it does not reach the blocker behind.
  root.AddComponent<ui::Image>();

  engine::GameObject* title = app.CreateObject("TitleText", &root);
  auto* titleRect = title->AddComponent<ui::RectTransform>();
  titleRect->AnchoredPosition = {0, 120};
  titleRect->SizeDelta = {640, 120};
  title->AddComponent<ui::Text>()->Value = "Tutorial13";
  title->AddComponent<LocaleText>()->Key = "Tutorial13";

  engine::GameObject* button = app.CreateObject("ConfirmButton", &root);
  auto* buttonRect = button->AddComponent<ui::RectTransform>();
  buttonRect->AnchoredPosition = {0, -150};
  buttonRect->SizeDelta = {300, 96};
  button->AddComponent<ui::Image>();
  auto* confirm = button->AddComponent<ui::Button>();
  engine::GameObject* label = app.CreateObject("Text", button);
  label->AddComponent<ui::RectTransform>()->Stretch();
  label->AddComponent<ui::Text>()->Value = "ButtonOK";
  label->AddComponent<LocaleText>()->Key = "ButtonOK";

  root.AddComponent<TutorialCompletePopup>()->ConfirmButton = confirm;
}

}  // namespace Krothals
