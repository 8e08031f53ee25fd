#pragma once
// The game's four signals: synchronous calls from one rule into every enabled system that
// implements the signal's interface, in system order (see platform/simkit/Signal.h).
#include <cstdint>

#include "platform/simkit/EntityRef.h"
#include "platform/simkit/FPVector2.h"
#include "platform/simkit/Transform2D.h"
#include "simulation/model/Enums.h"

namespace Sim {

class Frame;

// A character died.
class ISignalOnCharacterDestroy {
 public:
  virtual ~ISignalOnCharacterDestroy() = default;
  virtual void OnCharacterDestroy(Frame& f, simkit::EntityRef entity) = 0;
};

// A human player was created in a Rookie room.
class ISignalOnCreateItem {
 public:
  virtual ~ISignalOnCreateItem() = default;
  virtual void OnCreateItem(Frame& f, simkit::EntityRef entity) = 0;
};

// A bot is to be created.
class ISignalOnCreateBot {
 public:
  virtual ~ISignalOnCreateBot() = default;
  virtual void OnCreateBot(Frame& f, RobotType robotType, int16_t robotLevel, PilotType pilotType, int16_t pilotLevel,
                           simkit::FPVector2 startPosition, int32_t botIndex) = 0;
};

// A cargo container was destroyed by `character`'s damage.
class ISignalOnContainerDestroy {
 public:
  virtual ~ISignalOnContainerDestroy() = default;
  virtual void OnContainerDestroy(Frame& f, simkit::EntityRef character, simkit::Transform2D containerTransform) = 0;
};

// Registers the four signals with the kit (idempotent); runs before a match's context is made.
void RegisterSignals();

// The frame's signal raisers.
class FrameSignals {
 public:
  explicit FrameSignals(Frame& frame) : frame_(frame) {}

  void OnCharacterDestroy(simkit::EntityRef entity);
  void OnCreateItem(simkit::EntityRef entity);
  void OnCreateBot(RobotType robotType, int16_t robotLevel, PilotType pilotType, int16_t pilotLevel,
                   simkit::FPVector2 startPosition, int32_t botIndex);
  void OnContainerDestroy(simkit::EntityRef character, simkit::Transform2D containerTransform);

 private:
  Frame& frame_;
};

}  // namespace Sim
