#include "TypeRegistry.h"

#include "AssetRef.h"
#include "EntityRef.h"
#include "FP.h"
#include "FPVector2.h"
#include "FPVector3.h"
#include "NavMeshPathfinder.h"
#include "PhysicsBody2D.h"
#include "PhysicsCallbacks2D.h"
#include "PhysicsCollider2D.h"
#include "PhysicsScene2D.h"
#include "RNGSession.h"
#include "Shape2D.h"
#include "Transform2D.h"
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
  Add("NavMeshPathfinder", sizeof(NavMeshPathfinder));
  Add("NavMeshRegionMask", sizeof(NavMeshRegionMask));
  Add("NullableFP", sizeof(NullableFP));
  Add("PhysicsBody2D", sizeof(PhysicsBody2D));
  Add("PhysicsCallbacks2D", sizeof(PhysicsCallbacks2D));
  Add("PhysicsCollider2D", sizeof(PhysicsCollider2D));
  Add("PhysicsContact2D", sizeof(PhysicsContact2D));
  Add("PhysicsSceneSettings", sizeof(PhysicsSceneSettings));
  Add("PlayerRef", sizeof(PlayerRef));
  Add("Ptr", sizeof(Ptr));
  Add("QBoolean", sizeof(QBoolean));
  Add("RNGSession", sizeof(RNGSession));
  Add("Shape2D", sizeof(Shape2D));
  Add("Transform2D", sizeof(Transform2D));
}

}  // namespace simkit
