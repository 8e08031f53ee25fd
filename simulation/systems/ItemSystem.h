#pragma once
#include <cstdint>
#include <span>
#include <vector>

#include "platform/simkit/EntityRef.h"
#include "platform/simkit/FP.h"
#include "platform/simkit/FPVector2.h"
#include "platform/simkit/Physics2D.h"
#include "platform/simkit/Transform2D.h"
#include "simulation/model/Enums.h"
#include "simulation/model/Item.h"
#include "simulation/model/Signals.h"
#include "simulation/systems/SystemMainThread.h"

namespace Sim {

// Items: the map's pick-ups placed at the start (Solo: robot power, pilot power and shield items of
// levels 1 to 3; tutorial: one level-1 robot-power item), the starter items of a Rookie room's
// humans, the drops of fallen characters and the Power Crown of a destroyed cargo container.
// While the match is Playing, dropped items glide to their resting point and a player standing on
// an item it may take, for the item's RootingDuration, takes it (two pick-up slots per player).
// A match without content places and drops nothing.
class ItemSystem final : public SystemMainThread,
                         public ISignalOnCharacterDestroy,
                         public ISignalOnContainerDestroy,
                         public ISignalOnCreateItem {
 public:
  static constexpr const char* prototype = "Resources/DB/Item|EntityPrototype";
  // Standing times, seconds.
  static constexpr simkit::FP rootingDuration = simkit::FP::FromInt(1);
  static constexpr simkit::FP rootingDurationLevel4 = simkit::FP::FromInt(3);
  static constexpr simkit::FP rootingDurationPowerCrown = simkit::FP::FromInt(5);
  // Glide speeds (units per second) and the distance under which gliding stops (0.01).
  static constexpr simkit::FP glideSpeed = simkit::FP::FromInt(8);
  static constexpr simkit::FP glideSpeedPowerCrown = simkit::FP::FromInt(20);
  static constexpr simkit::FP glideStop = simkit::FP::FromRaw(656);
  // Pick-up reach around a player.
  static constexpr simkit::FP pickUpRadius = simkit::FP::FromInt(1);
  static constexpr int32_t pickUpLayerMask = 1 << 14;
  static constexpr int32_t pickUpQueryOptions = 10;
  // A drop lands this far from its drop point; a Power Crown this far to the side of its container.
  static constexpr simkit::FP dropSpread = simkit::FP::FromInt(2);
  static constexpr simkit::FP powerCrownThrow = simkit::FP::FromInt(5);
  // The Power Crown buff's time: 20 s.
  static constexpr simkit::FP powerCrownTime = simkit::FP::FromRaw(1310720);

  std::string_view Name() const override { return "ItemSystem"; }
  // Places the map's items.
  void OnInit(Frame& f) override;
  // Gliding, then pick-up; only while Playing.
  void Update(Frame& f) override;

  void OnCharacterDestroy(Frame& f, simkit::EntityRef entity) override;
  void OnContainerDestroy(Frame& f, simkit::EntityRef character, simkit::Transform2D containerTransform) override;
  void OnCreateItem(Frame& f, simkit::EntityRef entity) override;

  // Items at the first `count` places of a random order of `positions` (one permutation drawn from
  // the frame's generator). Fewer positions than `count` is a data error and stops the match.
  static void CreateItems(Frame& f, std::span<const simkit::FPVector2> positions, ItemType type, int16_t level,
                          int32_t count, bool applyOffset);
  // A new item at `position`; with `applyOffset` it glides 2 units away in its kind's direction,
  // stopping short of the first wall on the way by its own radius. Returns a copy of its Item.
  static Item CreateItem(Frame& f, simkit::FPVector2 position, ItemType type, int16_t level, bool applyOffset);
  // The drop direction of a kind (angle as GetUp): pilot power ~45, shield ~135, heal kit ~225,
  // robot power ~315 degrees; the Power Crown has none (zero).
  static simkit::FPVector2 DropDirection(ItemType type);
  // Where an item glides from `from` toward `to`: `to`, or, when a wall (layer 11) lies on the
  // line, the first hit less `radius` (never behind `from`).
  static simkit::FPVector2 CutAtWall(Frame& f, simkit::FPVector2 from, simkit::FPVector2 to, simkit::FP radius);

 private:
  void UpdatePickUp(Frame& f, simkit::EntityRef entity);
  static void Take(Frame& f, simkit::EntityRef entity, const Item& item);

  // Scratch, reused; not match state.
  std::vector<simkit::EntityRef> entities_;
  std::vector<simkit::EntityRef> hits_;
  // The pick-up pass's item colliders, captured when it starts and again after an entity was
  // created or destroyed in it (nothing else in the pass moves or changes an item's collider).
  simkit::EntityColliderSnapshot2D pickUps_;
  std::vector<simkit::Hit2D> pickUpHits_;
  int32_t capturedCreated_ = 0;
  int32_t capturedDestroyed_ = 0;
};

}  // namespace Sim
