#include "SystemTemplates.h"

#include "CommonPopup.h"
#include "PopupBlocker.h"
#include "PopupManager.h"
#include "SoundManager.h"
#include "SuperObject.h"
#include "TransparentLoading.h"

namespace Krothals {

void AddSystemTemplates(engine::Resources& resources) {
  resources.AddTemplate(SuperObject::TemplatePath.Path, SuperObject::BuildTemplate);
  resources.AddTemplate(TransparentLoading::TemplatePath.Path, TransparentLoading::BuildTemplate);
  resources.AddTemplate(PopupManager::TemplatePath.Path, PopupManager::BuildTemplate);
  resources.AddTemplate(PopupBlocker::TemplatePath.Path, PopupBlocker::BuildTemplate);
  resources.AddTemplate(CommonPopup::TemplatePath.Path, CommonPopup::BuildTemplate);
  AddSoundTemplates(resources);
}

}  // namespace Krothals
