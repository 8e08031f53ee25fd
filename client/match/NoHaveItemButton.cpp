#include "NoHaveItemButton.h"

#include "AlertMessage.h"
#include "IngameController.h"
#include "OverHeadUI.h"
#include "client/server/LanguageManager.h"
#include "client/shell/InstanceManager.h"
#include "client/shell/SoundManager.h"
#include "platform/engine/AudioClip.h"

namespace Krothals {

OverHeadUI* NoHaveItemButton::ViewedPlayersBar() {
  IngameController* controller = IngameController::Instance();
  views::EntityViewUpdater* updater = controller ? controller->EntityViewUpdater.Get() : nullptr;
  views::EntityView* view = updater ? updater->GetView(controller->CurrentReference()) : nullptr;
  engine::GameObject* root = controller ? controller->ThreeDUIRootTransform.Get() : nullptr;
  if (!view || !root) return nullptr;
  for (OverHeadUI* bar : root->GetComponentsInChildren<OverHeadUI>()) {
    engine::GameObject* follow = bar->FollowObject();
    if (follow && (follow == &view->GetGameObject() || follow->IsDescendantOf(view->GetGameObject()))) return bar;
  }
  return nullptr;
}

void NoHaveItemButton::OnClick() {
  OverHeadUI* bar = ViewedPlayersBar();
  if (!bar) return;
  const char* banner = nullptr;
  if (FireState == Sim::FireState::PilotSkill) {
    bar->ShowPilotPowerNotice();
    banner = "Alert_PilotPowerSearch";
  } else if (FireState == Sim::FireState::RobotAttack) {
    bar->ShowRobotPowerNotice();
    banner = "Alert_RobotPowerSearch";
  } else {
    return;
  }
  if (AlertMessage* alert = AlertMessage::Instance()) alert->ShowAlert(LanguageManager::Instance().Get(banner));
  InstanceManager* cache = InstanceManager::Instance();
  SoundManager* sound = SoundManager::Instance();
  if (cache && sound) sound->PlayEffect(cache->GetResource<engine::AudioClip>(kSoundPath));
}

}  // namespace Krothals
