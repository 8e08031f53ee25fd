#pragma once
// The match scene's banner for alerts (a scene singleton). ShowAlert sets the text and restarts
// the banner's animation, also over a banner still showing: scale and alpha from 0 to 1 in 0.2 s,
// then after 3 s a fade to 0 in 0.5 s.
#include <string>

#include "client/shell/SceneInstanceBehaviour.h"
#include "platform/engine/GameObject.h"
#include "platform/engine/Ref.h"
#include "platform/ui/CanvasGroup.h"
#include "platform/ui/Text.h"

namespace Krothals {

class AlertMessage : public SceneInstanceBehaviour<AlertMessage> {
 public:
  static constexpr double kShowSeconds = 0.2;
  static constexpr double kHoldSeconds = 3;
  static constexpr double kFadeSeconds = 0.5;

  // Authored.
  engine::Ref<ui::CanvasGroup> AlertGroup;
  engine::Ref<ui::Text> AlertText;
  engine::Ref<engine::GameObject> Showdown;
  engine::Ref<engine::GameObject> Start;

  void ShowAlert(const std::string& text);

  // The authored HUD part: the banner group with its text, and the Showdown and Start objects
  // (inactive), under `parent`.
  static AlertMessage* Build(engine::GameObject& parent);
};

}  // namespace Krothals
