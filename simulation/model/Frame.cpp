#include "simulation/model/Frame.h"

#include <cstring>
#include <mutex>
#include <stdexcept>

#include "platform/simkit/ComponentRegistry.h"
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

void Frame::InitGen() {
  static std::once_flag once;
  std::call_once(once, [] {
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
  });
}

std::shared_ptr<const simkit::FrameLayout> Frame::MakeLayout(const simkit::KitSettings& settings) {
  InitGen();
  return std::make_shared<const simkit::FrameLayout>(settings, GlobalsLayoutOf());
}

_globals_* Frame::AllocGen() {
  std::memset(GlobalsData(), 0, sizeof(_globals_));
  return Global();
}

void Frame::FreeGen() { std::memset(GlobalsData(), 0, sizeof(_globals_)); }

void Frame::CopyFromGen(const Frame& other) { std::memcpy(GlobalsData(), other.GlobalsData(), sizeof(_globals_)); }

void Frame::SetPlayerInput(int32_t player, const Input& input) {
  if (static_cast<uint32_t>(player) >= static_cast<uint32_t>(Input::MAX_COUNT)) throw std::out_of_range("player");
  Input& slot = Global()->input()[player];
  slot.MovementVector = input.MovementVector;
  slot.FireState = input.FireState;
  slot.FireAngle = input.FireAngle;
  slot.FireMagnitude = input.FireMagnitude;
  slot.Fire.Update(Number(), input.Fire.IsDown());
  slot.HealKit.Update(Number(), input.HealKit.IsDown());
}

const Input* Frame::GetPlayerInput(int32_t player) const {
  if (static_cast<uint32_t>(player) >= static_cast<uint32_t>(Input::MAX_COUNT)) throw std::out_of_range("player");
  return &Global()->input()[player];
}

const Sim::RuntimeConfig& Frame::RuntimeConfig() const {
  if (!Context() || !Context()->GameConfig) throw simkit::SimulationError("the frame has no set-up record");
  return *static_cast<const Sim::RuntimeConfig*>(Context()->GameConfig.get());
}

}  // namespace Sim
