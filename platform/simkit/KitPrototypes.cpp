#include "KitPrototypes.h"

#include "AssetId.h"

namespace simkit {

void View_Prototype::Materialize(Frame&, View& result, const PrototypeMaterializationContext&) const {
  result.Template = Template.empty() ? 0 : AssetIdOfPath(Template).value_or(0);
  result.BindMode = BindMode;
}

}  // namespace simkit
