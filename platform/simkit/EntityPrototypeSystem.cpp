#include "FrameAssets.h"
#include "KitSystems.h"
#include "Map.h"

namespace simkit {

void EntityPrototypeSystem::OnInit(Frame& frame) {
  const FrameContext* context = frame.Context();
  if (!context || !context->Assets || !frame.Map().IsValid()) return;
  const Map* map = context->Assets->FindAsset<Map>(frame.Map());
  if (!map) return;
  CreateMapEntities(frame, *map);
}

}  // namespace simkit
