#include "SystemTemplates.h"

#include "CommonPopup.h"
#include "PopupBlocker.h"
#include "PopupManager.h"
#include "SoundManager.h"
#include "SuperObject.h"
#include "TransparentLoading.h"

#include <memory>
#include <string>

#include "platform/engine/Sprite.h"

namespace Krothals {

void AddSystemTemplates(engine::Resources& resources) {
  resources.AddTemplate(SuperObject::TemplatePath.Path, SuperObject::BuildTemplate);
  resources.AddTemplate(TransparentLoading::TemplatePath.Path, TransparentLoading::BuildTemplate);
  resources.AddTemplate(PopupManager::TemplatePath.Path, PopupManager::BuildTemplate);
  resources.AddTemplate(PopupBlocker::TemplatePath.Path, PopupBlocker::BuildTemplate);
  resources.AddTemplate(CommonPopup::TemplatePath.Path, CommonPopup::BuildTemplate);
  AddSoundTemplates(resources);
  // Placeholder pictures of the common popup's buttons and of the loading screen's tips 1 to 6.
  resources.AddLoader(CommonPopup::kNormalButtonSpritePath, [] { return std::make_shared<engine::Sprite>(64, 64); });
  for (int32_t tip = 1; tip <= 6; ++tip)
    resources.AddLoader("Sprites/LoadingTip/Tip" + std::to_string(tip), [] { return std::make_shared<engine::Sprite>(512, 256); });
}

}  // namespace Krothals
