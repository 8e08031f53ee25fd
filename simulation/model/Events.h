#pragma once
// The ten events by which a match tells its views what happened. Synced events (CharacterEvent,
// CharacterDestroyEvent, PlayerDestroyEvent, TutorialStepChangedEvent) reach the client from
// verified ticks only, once; the others from predicted ticks too, and a predicted one that the
// verified tick does not raise again is reported as cancelled.
//
// An event's hash starts from its seed and takes each payload field in payload order,
// h = h * 31 + hash(field), in wrapping 32-bit arithmetic (enumerations and int32 as their value,
// references and fixed-point values by the kit's hash).
#include <cstdint>
#include <typeindex>

#include "platform/simkit/EntityRef.h"
#include "platform/simkit/Event.h"
#include "platform/simkit/FP.h"
#include "platform/simkit/FPVector2.h"
#include "platform/simkit/Hash.h"
#include "simulation/model/Enums.h"

namespace Sim {

class Frame;

// seed, then h = h * 31 + hash(field) for each payload field in order.
template <class... Fields>
constexpr int32_t PayloadHash(uint32_t seed, const Fields&... fields) {
  uint32_t h = seed;
  ((h = simkit::HashCombine(h, simkit::HashOf(fields))), ...);
  return static_cast<int32_t>(h);
}

struct EventCharacterEvent final : simkit::EventBase {
  static constexpr int32_t ID = 0;
  static constexpr bool SYNCED = true;
  static constexpr uint32_t HASH_SEED = 37;
  EventCharacterEvent() : EventBase(ID, SYNCED) {}
  simkit::EntityRef Target{};
  CharacterEventType EventType{};
  int32_t GetHashCode() const override { return PayloadHash(HASH_SEED, Target, EventType); }
};

struct EventCharacterDamaged final : simkit::EventBase {
  static constexpr int32_t ID = 1;
  static constexpr bool SYNCED = false;
  static constexpr uint32_t HASH_SEED = 41;
  EventCharacterDamaged() : EventBase(ID, SYNCED) {}
  simkit::EntityRef Target{};
  simkit::EntityRef Source{};
  int32_t Value{};
  int32_t GetHashCode() const override { return PayloadHash(HASH_SEED, Target, Source, Value); }
};

struct EventCharacterHealed final : simkit::EventBase {
  static constexpr int32_t ID = 2;
  static constexpr bool SYNCED = false;
  static constexpr uint32_t HASH_SEED = 43;
  EventCharacterHealed() : EventBase(ID, SYNCED) {}
  simkit::EntityRef Target{};
  simkit::EntityRef Source{};
  int32_t Value{};
  int32_t GetHashCode() const override { return PayloadHash(HASH_SEED, Target, Source, Value); }
};

struct EventCharacterDestroyEvent final : simkit::EventBase {
  static constexpr int32_t ID = 3;
  static constexpr bool SYNCED = true;
  static constexpr uint32_t HASH_SEED = 47;
  EventCharacterDestroyEvent() : EventBase(ID, SYNCED) {}
  simkit::EntityRef Target{};
  simkit::EntityRef Source{};
  int32_t GetHashCode() const override { return PayloadHash(HASH_SEED, Target, Source); }
};

struct EventNPCActionEvent final : simkit::EventBase {
  static constexpr int32_t ID = 4;
  static constexpr bool SYNCED = false;
  static constexpr uint32_t HASH_SEED = 53;
  EventNPCActionEvent() : EventBase(ID, SYNCED) {}
  simkit::EntityRef Source{};
  int32_t GetHashCode() const override { return PayloadHash(HASH_SEED, Source); }
};

struct EventEffectEvent final : simkit::EventBase {
  static constexpr int32_t ID = 5;
  static constexpr bool SYNCED = false;
  static constexpr uint32_t HASH_SEED = 59;
  EventEffectEvent() : EventBase(ID, SYNCED) {}
  simkit::EntityRef EntityRef{};
  Sim::EffectType EffectType{};
  simkit::FPVector2 Position{};
  simkit::FP Angle{};
  simkit::FP Time{};
  int32_t GetHashCode() const override { return PayloadHash(HASH_SEED, EntityRef, EffectType, Position, Angle, Time); }
};

struct EventAlertEvent final : simkit::EventBase {
  static constexpr int32_t ID = 6;
  static constexpr bool SYNCED = false;
  static constexpr uint32_t HASH_SEED = 61;
  EventAlertEvent() : EventBase(ID, SYNCED) {}
  simkit::EntityRef EntityRef{};
  Sim::AlertType AlertType{};
  int32_t GetHashCode() const override { return PayloadHash(HASH_SEED, EntityRef, AlertType); }
};

struct EventPlayerEvent final : simkit::EventBase {
  static constexpr int32_t ID = 7;
  static constexpr bool SYNCED = false;
  static constexpr uint32_t HASH_SEED = 67;
  EventPlayerEvent() : EventBase(ID, SYNCED) {}
  simkit::EntityRef Source{};
  PlayerEventType EventType{};
  simkit::FPVector2 Position{};
  simkit::FP Rotation{};
  int32_t GetHashCode() const override { return PayloadHash(HASH_SEED, Source, EventType, Position, Rotation); }
};

struct EventPlayerDestroyEvent final : simkit::EventBase {
  static constexpr int32_t ID = 8;
  static constexpr bool SYNCED = true;
  static constexpr uint32_t HASH_SEED = 71;
  EventPlayerDestroyEvent() : EventBase(ID, SYNCED) {}
  simkit::EntityRef Target{};
  simkit::EntityRef Source{};
  int32_t GetHashCode() const override { return PayloadHash(HASH_SEED, Target, Source); }
};

struct EventTutorialStepChangedEvent final : simkit::EventBase {
  static constexpr int32_t ID = 9;
  static constexpr bool SYNCED = true;
  static constexpr uint32_t HASH_SEED = 73;
  EventTutorialStepChangedEvent() : EventBase(ID, SYNCED) {}
  Sim::TutorialStep Step{};
  int32_t GetHashCode() const override { return PayloadHash(HASH_SEED, Step); }
};

// The frame's event raisers: each takes a pooled event of its id, fills the payload as it is now
// and appends it to the frame's events of this tick.
class FrameEvents {
 public:
  static constexpr int32_t EVENT_TYPE_COUNT = 10;

  explicit FrameEvents(Frame& frame) : frame_(frame) {}

  EventCharacterEvent& CharacterEvent(simkit::EntityRef target, CharacterEventType eventType);
  EventCharacterDamaged& CharacterDamaged(simkit::EntityRef target, simkit::EntityRef source, int32_t value);
  EventCharacterHealed& CharacterHealed(simkit::EntityRef target, simkit::EntityRef source, int32_t value);
  EventCharacterDestroyEvent& CharacterDestroyEvent(simkit::EntityRef target, simkit::EntityRef source);
  EventNPCActionEvent& NPCActionEvent(simkit::EntityRef source);
  EventEffectEvent& EffectEvent(simkit::EntityRef entity, Sim::EffectType effectType, simkit::FPVector2 position, simkit::FP angle, simkit::FP time);
  EventAlertEvent& AlertEvent(simkit::EntityRef entity, Sim::AlertType alertType);
  EventPlayerEvent& PlayerEvent(simkit::EntityRef source, PlayerEventType eventType, simkit::FPVector2 position, simkit::FP rotation);
  EventPlayerDestroyEvent& PlayerDestroyEvent(simkit::EntityRef target, simkit::EntityRef source);
  EventTutorialStepChangedEvent& TutorialStepChangedEvent(Sim::TutorialStep step);

  // The event class of an id; an id outside 0..9 throws std::out_of_range naming "eventID".
  static std::type_index GetEventType(int32_t eventID);
  // No event derives from another.
  static int32_t GetParentEventID(int32_t) { return -1; }

 private:
  Frame& frame_;
};

}  // namespace Sim
