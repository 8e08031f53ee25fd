#pragma once
#include <cstdint>
#include <vector>

#include "platform/simkit/EntityRef.h"
#include "platform/simkit/FP.h"
#include "platform/simkit/FPVector2.h"
#include "simulation/model/Enums.h"
#include "simulation/systems/SystemMainThread.h"

namespace simkit {
class NavMesh;
}

namespace Sim {

class SkillSpec;
struct Item;
struct Player;
struct Character;

// Bots: creation from the set-up record's bot list, and their own input. A bot is an ordinary
// player whose input record lives in its BotData: each tick it roams the navigation mesh toward
// the danger zone, farms the items it still needs, chases the nearest character it sees and picks
// a skill to fire at it, gets itself unstuck, and steers its own body. How keen it is depends on
// the room's rank class.
class PlayerAutoSystem final : public SystemMainThread {
 public:
  // Bots are created on frames FirstCreationFrame + 2 i for i below MaxBots (and AICount).
  static constexpr int32_t FirstCreationFrame = 100;
  static constexpr int32_t LastCreationFrame = 120;
  static constexpr int32_t MaxBots = 10;

  // World lengths below are not scaled by MeterBase.
  static constexpr simkit::FP roamRadius = simkit::FP::FromInt(50);
  // A new roaming point lies further than this from the bot ...
  static constexpr simkit::FP roamMinDistance = simkit::FP::FromInt(10);
  // ... and this far inside the danger zone's edge.
  static constexpr simkit::FP roamZoneMargin = simkit::FP::FromInt(8);
  // Tries at a roaming point that meets both; after that the bot takes the tried mesh point
  // nearest to the zone's centre, and keeps its target when no try landed on the mesh.
  static constexpr int32_t roamDrawTries = 8;
  // Under this distance a target point counts as reached.
  static constexpr simkit::FP arrivalDistance = simkit::FP::FromInt(1);
  // A target lost from sight is looked for this much further along the way.
  static constexpr simkit::FP lostSightOvershoot = simkit::FP::FromInt(2);
  // Items further than this are not worth a detour.
  static constexpr simkit::FP itemRange = simkit::FP::FromInt(20);
  // A target this much inside the sight is still chased without a skill to fire.
  static constexpr simkit::FP chaseMargin = simkit::FP::FromInt(5);
  // Pause after the robot attack or the pilot skill (1/3 s).
  static constexpr simkit::FP skillPause = simkit::FP::FromRaw(21845);
  // Rookie rooms spare a human below this fraction of its MaxHP (0.4, out of 65536) while at least
  // spareMinPlayers remain, and look for no one for spareChaseBlock.
  static constexpr int64_t spareHPFraction = 26212;
  static constexpr int32_t spareMinPlayers = 4;
  static constexpr simkit::FP spareChaseBlock = simkit::FP::FromInt(3);
  // Not a Marine, in water, pilot skill at least half on cooldown: the chase is given up.
  static constexpr simkit::FP waterGiveUpCooldown = simkit::FP::FromRaw(32768);
  static constexpr simkit::FP waterChaseBlock = simkit::FP::FromRaw(16384);
  // Moved less than this over the check time: stuck.
  static constexpr simkit::FP stuckDistance = simkit::FP::FromRaw(32768);
  // Longest time spent getting unstuck, and the chase block after it.
  static constexpr simkit::FP unstuckTimeLimit = simkit::FP::FromInt(5);
  static constexpr simkit::FP unstuckChaseBlock = simkit::FP::FromInt(1);
  static constexpr int32_t wallLayerMask = 1 << 11;
  // Rotation follows the heading by this factor times the tick length.
  static constexpr simkit::FP turnRate = simkit::FP::FromInt(20);

  std::string_view Name() const override { return "PlayerAutoSystem"; }
  void OnInit(Frame& f) override;
  void Update(Frame& f) override;

  // Raises OnCreateBot for the bot whose creation frame this is, if any.
  static void CreateBot(Frame& f);

  // By the room's rank class (an unknown class plays as Senior): how far a bot looks for targets,
  // the extra wait after using a skill (0 for a null spec) and how long it may roam or close in
  // before it checks whether it is stuck.
  static simkit::FP GetCameraSight(const Frame& f);
  static simkit::FP GetBantime(const Frame& f, const SkillSpec* skillSpec);
  static simkit::FP GetPathfindErrorPreventTimeCheckTime(const Frame& f);

  // Whether a bot farms `item`: the item test of the farming search (the range aside).
  static bool IsWantedItem(const Frame& f, const Player& player, const Character& c, const Item& item);

 private:
  void UpdateBot(Frame& f, simkit::EntityRef e, const simkit::NavMesh* mesh, int32_t n);

  // Scratch, reused; not match state.
  std::vector<simkit::EntityRef> bots_;
};

}  // namespace Sim
