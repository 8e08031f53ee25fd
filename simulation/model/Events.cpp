/*
 * Fills in the events a tick raises for its views. Each raiser gets an event from the frame,
 * writes its payload and returns it by reference. The hash is computed from the fields whenever it
 * is asked for, so changing a field through that reference also changes the hash. Because events
 * are pooled, a raiser must assign each payload field and not count on defaults.
 */
#include "simulation/model/Events.h"

#include <stdexcept>

#include "platform/simkit/FrameContext.h"
#include "simulation/model/Frame.h"

namespace Sim {

EventCharacterEvent& FrameEvents::CharacterEvent(simkit::EntityRef target, CharacterEventType eventType) {
  auto& e = frame_.RaiseEvent<EventCharacterEvent>();
  e.Target = target;
  e.EventType = eventType;
  return e;
}

// Not synced, so a predicted hit may be shown and later cancelled, unlike the synced
// CharacterDestroyEvent.
EventCharacterDamaged& FrameEvents::CharacterDamaged(simkit::EntityRef target, simkit::EntityRef source, int32_t value) {
  auto& e = frame_.RaiseEvent<EventCharacterDamaged>();
  e.Target = target;
  e.Source = source;
  e.Value = value;
  return e;
}

EventCharacterHealed& FrameEvents::CharacterHealed(simkit::EntityRef target, simkit::EntityRef source, int32_t value) {
  auto& e = frame_.RaiseEvent<EventCharacterHealed>();
  e.Target = target;
  e.Source = source;
  e.Value = value;
  return e;
}

// Target and source are not interchangeable, even for the hash: with seed 47 and field hashes 1
// and 2 it is (47 * 31 + 1) * 31 + 2 = 45200, but 45230 when swapped.
EventCharacterDestroyEvent& FrameEvents::CharacterDestroyEvent(simkit::EntityRef target, simkit::EntityRef source) {
  auto& e = frame_.RaiseEvent<EventCharacterDestroyEvent>();
  e.Target = target;
  e.Source = source;
  return e;
}

EventNPCActionEvent& FrameEvents::NPCActionEvent(simkit::EntityRef source) {
  auto& e = frame_.RaiseEvent<EventNPCActionEvent>();
  e.Source = source;
  return e;
}

// All five fields enter the hash, so the same effect raised at a slightly different position or
// angle hashes as a different payload.
EventEffectEvent& FrameEvents::EffectEvent(simkit::EntityRef entity, Sim::EffectType effectType, simkit::FPVector2 position, simkit::FP angle, simkit::FP time) {
  auto& e = frame_.RaiseEvent<EventEffectEvent>();
  e.EntityRef = entity;
  e.EffectType = effectType;
  e.Position = position;
  e.Angle = angle;
  e.Time = time;
  return e;
}

EventAlertEvent& FrameEvents::AlertEvent(simkit::EntityRef entity, Sim::AlertType alertType) {
  auto& e = frame_.RaiseEvent<EventAlertEvent>();
  e.EntityRef = entity;
  e.AlertType = alertType;
  return e;
}

EventPlayerEvent& FrameEvents::PlayerEvent(simkit::EntityRef source, PlayerEventType eventType, simkit::FPVector2 position, simkit::FP rotation) {
  auto& e = frame_.RaiseEvent<EventPlayerEvent>();
  e.Source = source;
  e.EventType = eventType;
  e.Position = position;
  e.Rotation = rotation;
  return e;
}

EventPlayerDestroyEvent& FrameEvents::PlayerDestroyEvent(simkit::EntityRef target, simkit::EntityRef source) {
  auto& e = frame_.RaiseEvent<EventPlayerDestroyEvent>();
  e.Target = target;
  e.Source = source;
  return e;
}

// Synced, so the client gets a step change once, from a verified tick.
EventTutorialStepChangedEvent& FrameEvents::TutorialStepChangedEvent(Sim::TutorialStep step) {
  auto& e = frame_.RaiseEvent<EventTutorialStepChangedEvent>();
  e.Step = step;
  return e;
}

// The cases repeat the ID constants of the event classes by hand. A new event needs its own ID, a
// case here and a higher EVENT_TYPE_COUNT; as it stands, 9 is the last valid id, and 10 or -1
// throws.
std::type_index FrameEvents::GetEventType(int32_t eventID) {
  switch (eventID) {
    case 0: return typeid(EventCharacterEvent);
    case 1: return typeid(EventCharacterDamaged);
    case 2: return typeid(EventCharacterHealed);
    case 3: return typeid(EventCharacterDestroyEvent);
    case 4: return typeid(EventNPCActionEvent);
    case 5: return typeid(EventEffectEvent);
    case 6: return typeid(EventAlertEvent);
    case 7: return typeid(EventPlayerEvent);
    case 8: return typeid(EventPlayerDestroyEvent);
    case 9: return typeid(EventTutorialStepChangedEvent);
    default: throw std::out_of_range("eventID");
  }
}

}  // namespace Sim
