#include "SystemTemplates.h"

#include "SuperObject.h"
#include "TransparentLoading.h"

namespace Krothals {

void AddSystemTemplates(engine::Resources& resources) {
  resources.AddTemplate(SuperObject::TemplatePath.Path, SuperObject::BuildTemplate);
  resources.AddTemplate(TransparentLoading::TemplatePath.Path, TransparentLoading::BuildTemplate);
}

}  // namespace Krothals
