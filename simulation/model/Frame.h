#pragma once
// The game's frame: the kit's frame with the game's globals, input slots and set-up record.
#include <cstdint>
#include <memory>
#include <optional>

#include "platform/simkit/Frame.h"
#include "platform/simkit/FrameContext.h"
#include "platform/simkit/KitSettings.h"
#include "simulation/model/Events.h"
#include "simulation/model/Globals.h"
#include "simulation/model/Input.h"
#include "simulation/model/RuntimeConfig.h"
#include "simulation/model/RuntimePlayer.h"
#include "simulation/model/Signals.h"

namespace Sim {

class Frame : public simkit::Frame {
 public:
  using simkit::Frame::Frame;

  // Registers the game's components (Character, CurveProjectile, Door, Item, NPC, Player,
  // Projectile, SubObject, Train, in this order, after the kit's own), heap-list elements and
  // signals, the first time it runs in the process.
  static void InitGen();
  // The layout of every frame of a match with these capacities.
  static std::shared_ptr<const simkit::FrameLayout> MakeLayout(const simkit::KitSettings& settings);

  _globals_* Global() { return reinterpret_cast<_globals_*>(GlobalsData()); }
  const _globals_* Global() const { return reinterpret_cast<const _globals_*>(GlobalsData()); }

  // The globals live inside the frame's block: AllocGen zeroes them and returns them, FreeGen zeroes
  // them, CopyFromGen copies another frame's globals over these.
  _globals_* AllocGen();
  void FreeGen();
  void CopyFromGen(const Frame& other);

  // Stores an incoming input into slot `player` (0..21). Movement and aim are copied, cleaned the
  // same way on every peer so that no record reaches the rules with values honest controls never
  // send: a FireState other than None, RobotAttack, RobotSkill or PilotSkill becomes None, a
  // MovementVector longer than 1 is scaled to length 1, FireAngle is wrapped into (-Pi, Pi] and
  // FireMagnitude clamped to [0, 1]. Each button is updated with this frame's number, so a press
  // held over several ticks counts once. A slot of 22 or more (as unsigned) throws
  // std::out_of_range naming "player" and touches nothing.
  void SetPlayerInput(int32_t player, const Input& input);
  // The input in slot `player`; same bound check.
  const Input* GetPlayerInput(int32_t player) const;

  // The match's set-up record.
  const Sim::RuntimeConfig& RuntimeConfig() const;
  // The set-up record `player`'s client sent, once it has arrived and decodes.
  std::optional<RuntimePlayer> GetPlayerData(simkit::PlayerRef player) const;

  FrameEvents Events() { return FrameEvents(*this); }
  FrameSignals Signals() { return FrameSignals(*this); }
};

}  // namespace Sim
