/*
 * Registers the game's component types with the kit, builds the frame layout from them, and
 * manages the globals block of each frame. MakeLayout runs the registration itself, so callers
 * need no separate InitGen call. Player input passes through SetPlayerInput, which cleans it
 * before storing it in the globals; GetPlayerInput then reads the same slot. Set-up data stays
 * outside the globals: the match's record comes from the context, a player's is decoded from bytes
 * on request.
 */
#include "simulation/model/Frame.h"

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <mutex>
#include <stdexcept>

#include "platform/simkit/ComponentRegistry.h"
#include "platform/simkit/FPMath.h"
#include "platform/simkit/KitComponents.h"
#include "simulation/model/Character.h"
#include "simulation/model/CharacterBuff.h"
#include "simulation/model/CurveProjectile.h"
#include "simulation/model/Door.h"
#include "simulation/model/Item.h"
#include "simulation/model/NPC.h"
#include "simulation/model/Player.h"
#include "simulation/model/Projectile.h"
#include "simulation/model/SubObject.h"
#include "simulation/model/Train.h"

namespace Sim {

namespace {

// The movement vector scaled to length 1 when longer. Any raw values are safe: the larger
// component is brought to 1 first, so the squares inside the length never overflow.
simkit::FPVector2 ClampToUnitLength(simkit::FPVector2 v) {
  // Negating in unsigned arithmetic gives INT64_MIN its true magnitude, 2^63, where a signed
  // negation would overflow.
  auto magnitude = [](int64_t raw) { return raw < 0 ? 0 - static_cast<uint64_t>(raw) : static_cast<uint64_t>(raw); };
  const uint64_t larger = std::max(magnitude(v.X.RawValue), magnitude(v.Y.RawValue));
  if (larger > static_cast<uint64_t>(simkit::FP::RawOne)) {
    // 2^63 does not fit the signed raw value of an FP. Halving makes it 2^62, which does, so the
    // recursion goes one level deep at most.
    if (larger > static_cast<uint64_t>(INT64_MAX)) {  // a component of INT64_MIN: halve both first
      v = {simkit::FP::FromRaw(v.X.RawValue / 2), simkit::FP::FromRaw(v.Y.RawValue / 2)};
      return ClampToUnitLength(v);
    }
    const simkit::FP scale = simkit::FP::FromRaw(static_cast<int64_t>(larger));
    // With (3, 4) the scale is 4, the quotient (0.75, 1) and the result (0.6, 0.8).
    return simkit::FPVector2{v.X / scale, v.Y / scale}.Normalized();
  }
  // Both components are within 1 here, yet the length can still exceed it: (1, 1) has length of
  // about 1.41 and must be shortened.
  return simkit::FPVector2::ClampMagnitude(v, simkit::FPConst::_1);
}

}  // namespace

void Frame::InitGen() {
  static std::once_flag once;
  // Concurrent callers wait until the first one has finished, so none goes on with a half-filled
  // registry. If the registration throws, the flag stays unset and the next call tries again.
  std::call_once(once, [] {
    simkit::RegisterKitComponents();  // the kit's own components come first
    auto& registry = simkit::ComponentRegistry::Instance();
    registry.RegisterComponent<Character>("Character");
    registry.RegisterComponent<CurveProjectile>("CurveProjectile");
    registry.RegisterComponent<Door>("Door");
    registry.RegisterComponent<Item>("Item");
    registry.RegisterComponent<NPC>("NPC");
    registry.RegisterComponent<Player>("Player");
    registry.RegisterComponent<Projectile>("Projectile");
    registry.RegisterComponent<SubObject>("SubObject");
    registry.RegisterComponent<Train>("Train");
    registry.RegisterListElement<CharacterBuff>("CharacterBuff");
    RegisterSignals();
  });
}

std::shared_ptr<const simkit::FrameLayout> Frame::MakeLayout(const simkit::KitSettings& settings) {
  InitGen();
  return std::make_shared<const simkit::FrameLayout>(settings, GlobalsLayoutOf());
}

_globals_* Frame::AllocGen() {
  // The size covers the whole record, so the 22 input slots and their button states are cleared
  // too.
  std::memset(GlobalsData(), 0, sizeof(_globals_));
  return Global();
}

void Frame::FreeGen() { std::memset(GlobalsData(), 0, sizeof(_globals_)); }

void Frame::CopyFromGen(const Frame& other) { std::memcpy(GlobalsData(), other.GlobalsData(), sizeof(_globals_)); }

void Frame::SetPlayerInput(int32_t player, const Input& input) {
  // The unsigned comparison catches both ends at once: -1 turns into 4294967295 and fails just as
  // 22 does.
  if (static_cast<uint32_t>(player) >= static_cast<uint32_t>(Input::MAX_COUNT)) throw std::out_of_range("player");
  // The slot is updated field by field, not overwritten, because its buttons hold state from
  // earlier ticks that Update builds on.
  Input& slot = Global()->input()[player];
  slot.MovementVector = ClampToUnitLength(input.MovementVector);
  switch (input.FireState) {
    case FireState::None:
    case FireState::RobotAttack:
    case FireState::RobotSkill:
    case FireState::PilotSkill:
      slot.FireState = input.FireState;
      break;
    // Values outside the enumeration also land here.
    default:  // the passives have no spec and no cooldown of their own to fire through
      slot.FireState = FireState::None;
  }
  slot.FireAngle = simkit::FPMath::NormalizeRadians(input.FireAngle);
  slot.FireMagnitude = simkit::FPMath::Clamp(input.FireMagnitude, simkit::FPConst::_0, simkit::FPConst::_1);
  // Only the down state is taken from the incoming button; its own frame numbers are just
  // placeholders when it was decoded by Input::Read.
  slot.Fire.Update(Number(), input.Fire.IsDown());
  slot.HealKit.Update(Number(), input.HealKit.IsDown());
}

const Input* Frame::GetPlayerInput(int32_t player) const {
  if (static_cast<uint32_t>(player) >= static_cast<uint32_t>(Input::MAX_COUNT)) throw std::out_of_range("player");
  // The pointer leads into this frame's globals, so a later SetPlayerInput or CopyFromGen changes
  // what it shows.
  return &Global()->input()[player];
}

const Sim::RuntimeConfig& Frame::RuntimeConfig() const {
  if (!Context() || !Context()->GameConfig) throw simkit::SimulationError("the frame has no set-up record");
  // The cast is not checked at run time: GameConfig has to point to a Sim::RuntimeConfig.
  return *static_cast<const Sim::RuntimeConfig*>(Context()->GameConfig.get());
}

std::optional<RuntimePlayer> Frame::GetPlayerData(simkit::PlayerRef player) const {
  const PlayerData* data = PlayerDataOf(player);
  if (!data) return std::nullopt;
  // Each call decodes afresh, so keep the result when it is needed repeatedly. Absent data and
  // undecodable data both give nullopt.
  auto decoded = RuntimePlayer::FromByteArray(*data->Bytes);
  if (!decoded) return std::nullopt;
  return std::move(decoded.Value());
}

}  // namespace Sim
