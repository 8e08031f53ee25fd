#pragma once
// The one global record of a match (1800 bytes). The fields marked "kit" belong to the simulation
// kit, which finds them through GlobalsLayoutOf(); the 22 input slots start at offset 160.
#include "platform/simkit/AssetRef.h"
#include "platform/simkit/FP.h"
#include "platform/simkit/FPVector2.h"
#include "platform/simkit/Frame.h"
#include "platform/simkit/RNGSession.h"
#include "platform/simkit/Record.h"
#include "platform/simkit/ValueTypes.h"
#include "simulation/model/Enums.h"
#include "simulation/model/Input.h"

namespace Sim {

#define SIM__GLOBALS__FIELDS(FIELD, ARRAY, GAP)                      \
  FIELD(0, int16_t, BotCreateRemainFrame)                             \
  FIELD(2, int16_t, CreateContainerSkipCount)                         \
  FIELD(4, int16_t, ItemIndex)                                        \
  FIELD(6, int16_t, TrainContainerNumber)                             \
  FIELD(8, int16_t, TutorialStep)                                     \
  GAP(10, 2)                                                          \
  FIELD(12, ::Sim::GameState, GameState)                              \
  FIELD(16, ::simkit::AssetRefMap, Map) /* kit */                     \
  FIELD(24, ::simkit::FP, DangerZoneDamageTick)                       \
  FIELD(32, ::simkit::FP, DangerZoneRadius)                           \
  FIELD(40, ::simkit::FP, DeltaTime) /* kit: seconds per tick */      \
  FIELD(48, ::simkit::FP, GameTime)                                   \
  FIELD(56, ::simkit::FP, TutorialStepTime)                           \
  FIELD(64, ::simkit::NavMeshRegionMask, NavMeshRegions) /* kit */    \
  FIELD(72, ::simkit::FPVector2, DangerZoneCenter)                    \
  FIELD(88, ::simkit::RNGSession, RngSession) /* kit */               \
  FIELD(104, ::simkit::FrameMetaData, FrameMetaData) /* kit */        \
  FIELD(128, ::simkit::BitSet256, Systems) /* kit: enabled systems */ \
  ARRAY(160, ::Sim::Input, input, 22)                                 \
  FIELD(1568, ::simkit::PhysicsSceneSettings, PhysicsSettings) /* kit */

struct _globals_ {
  SIMKIT_RECORD(_globals_, SIM__GLOBALS__FIELDS, 1800, 131)
};
SIMKIT_CHECK_LAYOUT(_globals_);

// Where the kit's fields lie, for frames of this game.
simkit::GlobalsLayout GlobalsLayoutOf();

}  // namespace Sim
