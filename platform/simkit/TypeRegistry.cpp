#include "TypeRegistry.h"

#include "AssetRef.h"
#include "EntityRef.h"
#include "FP.h"
#include "FPVector2.h"
#include "FPVector3.h"
#include "RNGSession.h"
#include "ValueTypes.h"

namespace simkit {

void TypeRegistry::AddKitTypes() {
  Add("AssetRefMap", sizeof(AssetRefMap));
  Add("AssetRefSimulationConfig", sizeof(AssetRefSimulationConfig));
  Add("BitSet256", sizeof(BitSet256));
  Add("Button", sizeof(Button));
  Add("EntityRef", sizeof(EntityRef));
  Add("FP", sizeof(FP));
  Add("FPVector2", sizeof(FPVector2));
  Add("FPVector3", sizeof(FPVector3));
  Add("FrameMetaData", sizeof(FrameMetaData));
  Add("NavMeshRegionMask", sizeof(NavMeshRegionMask));
  Add("NullableFP", sizeof(NullableFP));
  Add("PhysicsSceneSettings", sizeof(PhysicsSceneSettings));
  Add("PlayerRef", sizeof(PlayerRef));
  Add("Ptr", sizeof(Ptr));
  Add("QBoolean", sizeof(QBoolean));
  Add("RNGSession", sizeof(RNGSession));
}

}  // namespace simkit
