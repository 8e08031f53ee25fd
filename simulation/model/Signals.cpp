/*
 * Connects the game's rules to the systems that handle its signals. RegisterSignals announces each
 * interface to the kit, and FrameSignals raises a signal by naming the handler method to call.
 */
#include "simulation/model/Signals.h"

#include "platform/simkit/Signal.h"
#include "simulation/model/Frame.h"

namespace Sim {

void RegisterSignals() {
  simkit::RegisterSignal<ISignalOnCharacterDestroy>();
  simkit::RegisterSignal<ISignalOnCreateItem>();
  simkit::RegisterSignal<ISignalOnCreateBot>();
  simkit::RegisterSignal<ISignalOnContainerDestroy>();
}

void FrameSignals::OnCharacterDestroy(simkit::EntityRef entity) {
  // The frame appears twice: once for RaiseSignal itself, once as the handler's first argument.
  simkit::RaiseSignal(frame_, &ISignalOnCharacterDestroy::OnCharacterDestroy, frame_, entity);
}

void FrameSignals::OnCreateItem(simkit::EntityRef entity) {
  simkit::RaiseSignal(frame_, &ISignalOnCreateItem::OnCreateItem, frame_, entity);
}

void FrameSignals::OnCreateBot(RobotType robotType, int16_t robotLevel, PilotType pilotType, int16_t pilotLevel,
                               simkit::FPVector2 startPosition, int32_t botIndex) {
  // Both levels are int16_t, so swapping them would still compile.
  simkit::RaiseSignal(frame_, &ISignalOnCreateBot::OnCreateBot, frame_, robotType, robotLevel, pilotType, pilotLevel,
                      startPosition, botIndex);
}

// The transform is passed by value, so it does not depend on the container still existing.
void FrameSignals::OnContainerDestroy(simkit::EntityRef character, simkit::Transform2D containerTransform) {
  simkit::RaiseSignal(frame_, &ISignalOnContainerDestroy::OnContainerDestroy, frame_, character, containerTransform);
}

}  // namespace Sim
