#pragma once
#include <cstdint>
#include <vector>

#include "platform/simkit/EntityRef.h"
#include "platform/simkit/FPVector2.h"
#include "platform/simkit/Signal.h"
#include "simulation/model/Enums.h"
#include "simulation/model/RuntimePlayer.h"
#include "simulation/model/Signals.h"
#include "simulation/systems/SystemMainThread.h"

namespace simkit {
class Map;
}

namespace Sim {

// Players: creation of humans from their set-up records and of bots from the bot signal, and the
// per-tick pass of every living player while the match is Playing: movement, cooldowns, aiming,
// casting and heal kits from the player's input, the fire-state hooks and the millisecond timeline
// of the robot and pilot scripts, body and upper-body turning, and knockback. Humans and bots go
// through the same pass; only the source of the input differs.
class PlayerSystem final : public SystemMainThread,
                           public simkit::ISignalOnPlayerDataSet,
                           public ISignalOnCreateBot {
 public:
  static constexpr int32_t BuffCapacity = 8;
  static constexpr int16_t MinLevel = 1;
  static constexpr int16_t MaxLevel = 15;

  std::string_view Name() const override { return "PlayerSystem"; }
  // Builds the robot and pilot script registries for the match.
  void OnInit(Frame& f) override;
  void Update(Frame& f) override;

  // A client's set-up record arrived: the player's body is made the first time only.
  void OnPlayerDataSet(simkit::Frame& f, simkit::PlayerRef player) override;
  void OnCreateBot(Frame& f, RobotType robotType, int16_t robotLevel, PilotType pilotType, int16_t pilotLevel,
                   simkit::FPVector2 startPosition, int32_t botIndex) override;

  // The common creation: a bot-flagged player with its character, scripts' Init run, MaxHP set and
  // placed at the safe position found from `startPosition`.
  static simkit::EntityRef CreatePlayer(Frame& f, RobotType robotType, int16_t robotLevel, PilotType pilotType,
                                        int16_t pilotLevel, simkit::FPVector2 startPosition);
  // A human from the record of `player` (none when no record has arrived or it does not decode).
  static simkit::EntityRef CreatePlayer(Frame& f, simkit::PlayerRef player);

  // A peer's record made safe to build a body from: a robot or pilot type without a registered
  // script becomes Sharpshooter / Medusa, levels are clamped to 1..15, a missing name becomes the
  // empty text and the start point is clamped into the map's world rectangle (an axis of size 0,
  // or no map, is left as it is).
  static RuntimePlayer ValidatedPlayer(const RuntimePlayer& record, const simkit::Map* map);

 private:
  void UpdatePlayer(Frame& f, simkit::EntityRef entity);

  // The players to visit, taken when the pass starts (scratch, reused; not match state).
  std::vector<simkit::EntityRef> players_;
};

}  // namespace Sim
