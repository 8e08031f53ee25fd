#include "simulation/systems/ProjectileSystem.h"

#include <array>
#include <span>

#include "platform/simkit/FrameAssets.h"
#include "platform/simkit/Physics2D.h"
#include "platform/simkit/PhysicsLayers.h"
#include "simulation/model/Character.h"
#include "simulation/model/CurveProjectile.h"
#include "simulation/model/Door.h"
#include "simulation/model/Player.h"
#include "simulation/model/Train.h"
#include "simulation/rules/CharacterRules.h"
#include "simulation/specs/Consts.h"
#include "simulation/specs/ProjectileSpec.h"

namespace Sim {

using simkit::EntityRef;
using simkit::FP;
using simkit::FPVector2;

namespace {

struct HitEffect {
  std::string_view PrefabName;
  EffectType Effect;
};

constexpr std::array<HitEffect, 9> kHitEffects{{
    {"SharpshooterAttack", EffectType::SharpshooterAttackHit},
    {"GearPowerAttack", EffectType::SharpshooterAttackHit},
    {"SpeedsterAttack", EffectType::SharpshooterAttackHit},
    {"CannoneerAttack", EffectType::CannoneerAttackExplosion},
    {"KrothalPowerAttack", EffectType::StarExplosion},
    {"VampireSkill", EffectType::VampireSkillHit},
    {"BossAttack", EffectType::Slash},
    {"SuccubusSkill", EffectType::SuccubusSkillHit},
    {"SniperAttack", EffectType::SniperAttackHit},
}};

std::string_view PrefabOf(const ProjectileSpec* spec) { return spec ? std::string_view(spec->PrefabName) : std::string_view(); }

}  // namespace

void ProjectileSystem::Update(Frame& f) {
  UpdateStraight(f);
  UpdateLobbed(f);
}

void ProjectileSystem::UpdateStraight(Frame& f) {
  const FP dt = f.Global()->DeltaTime;
  entities_.clear();
  f.ForEach<Projectile>([&](EntityRef entity, Projectile&) { entities_.push_back(entity); });
  for (const EntityRef entity : entities_) {
    Projectile* p = f.TryGet<Projectile>(entity);
    simkit::Transform2D* transform = f.TryGet<simkit::Transform2D>(entity);
    if (!p || !transform || f.IsCulled(entity)) continue;
    p->Time -= dt;
    if (p->Time <= FP{}) {
      f.Destroy(entity);
      continue;
    }
    transform->Position += p->Velocity * dt;
  }
}

void ProjectileSystem::UpdateLobbed(Frame& f) {
  const FP dt = f.Global()->DeltaTime;
  entities_.clear();
  f.ForEach<CurveProjectile>([&](EntityRef entity, CurveProjectile&) { entities_.push_back(entity); });
  for (const EntityRef entity : entities_) {
    CurveProjectile* p = f.TryGet<CurveProjectile>(entity);
    simkit::Transform2D* transform = f.TryGet<simkit::Transform2D>(entity);
    if (!p || !transform || f.IsCulled(entity)) continue;
    p->Time -= dt;
    if (p->Time > FP{}) {
      transform->Position += p->Velocity * dt;
      continue;
    }
    Land(f, entity);
    f.Destroy(entity);
  }
}

void ProjectileSystem::Land(Frame& f, EntityRef entity) {
  // Copied: applying the actions may move the stores.
  const CurveProjectile shot = f.Get<CurveProjectile>(entity);
  const simkit::Transform2D transform = f.Get<simkit::Transform2D>(entity);
  const EntityRef source = shot.Source;
  const std::span<const SkillAction> actions(shot.Actions().Data, static_cast<size_t>(shot.Actions().Length));

  if (shot.ExtraType == ExtraType::BomberSkill) {
    // A shooter that died meanwhile keeps its components and still lays its mine.
    if (f.Has<Character>(source) && f.Has<Player>(source))
      Characters::CreateSubObject(f, source, actions, SubObjectType::BomberSkill, transform.Position);
    return;
  }

  // Time is 0 or below here: the centre lies the overshoot ahead of the shot.
  const FPVector2 centre = transform.Position - shot.Velocity * shot.Time;
  const simkit::HitCollection hits =
      simkit::Physics2D(f).OverlapCircle(centre, shot.Radius, Consts::LayerMaskDefault, Consts::QueryOptionsDefault);
  for (const simkit::Hit2D& hit : hits) {
    if (hit.Entity.IsNone() || hit.Entity == source) continue;
    const Character* target = f.TryGet<Character>(hit.Entity);
    if (!target || target->IsDead || Characters::IsBuffExists(f, *target, CharacterBuffType::Disappear)) continue;
    Characters::ProcessSkillActions(f, hit.Entity, source, actions);
  }
  EffectEvent(f, entity, PrefabOf(simkit::FindAsset<ProjectileSpec>(f, shot.ProjectileSpec.Id)), transform);
}

void ProjectileSystem::OnTriggerEnter2D(simkit::Frame& frame, const simkit::TriggerInfo2D& info) {
  Frame& f = static_cast<Frame&>(frame);
  const EntityRef entity = info.Entity;
  Projectile* p = f.TryGet<Projectile>(entity);
  const simkit::Transform2D* t = f.TryGet<simkit::Transform2D>(entity);
  if (!p || !t) return;
  const simkit::Transform2D transform = *t;
  const ProjectileSpec* spec = simkit::FindAsset<ProjectileSpec>(f, p->ProjectileSpec.Id);
  const PenetrateType penetrate = spec ? spec->PenetrateType : PenetrateType::None;
  const std::string_view prefab = PrefabOf(spec);
  const EntityRef other = info.Other;

  if (info.IsStatic) {
    // Only blocking statics stop a shot: it crosses water, bushes and buildings.
    if (info.OtherLayer == simkit::PhysicsLayers::HighObstacle && penetrate != PenetrateType::All) {
      EffectEvent(f, other, prefab, transform);
      f.Destroy(entity);
    }
    return;
  }

  if (const Character* target = f.TryGet<Character>(other)) {
    if (!TryHitTarget(*p, penetrate, other) || Characters::IsBuffExists(f, *target, CharacterBuffType::Disappear)) return;
    const EntityRef source = p->Source;
    Characters::ProcessSkillActions(f, other, source, p->Actions());
    EffectEvent(f, other, prefab, transform);
    if (penetrate == PenetrateType::None) f.Destroy(entity);
    return;
  }

  if (f.Has<Train>(other)) {
    // Only the head car (the car collider on layer 11) stops a shot; the others let it through.
    if (penetrate == PenetrateType::None && info.OtherLayer == simkit::PhysicsLayers::HighObstacle) {
      EffectEvent(f, other, prefab, transform);
      f.Destroy(entity);
    }
    return;
  }

  if (f.Has<Door>(other) && penetrate != PenetrateType::All) {
    EffectEvent(f, other, prefab, transform);
    f.Destroy(entity);
  }
}

void ProjectileSystem::EffectEvent(Frame& f, EntityRef entity, std::string_view prefabName,
                                   const simkit::Transform2D& transform) {
  for (const HitEffect& e : kHitEffects) {
    if (e.PrefabName == prefabName) {
      f.Events().EffectEvent(entity, e.Effect, transform.Position, transform.Rotation, FP{});
      return;
    }
  }
}

bool ProjectileSystem::TryHitTarget(Projectile& projectile, PenetrateType penetrateType, EntityRef target) {
  if (target == projectile.Source) return false;
  if (penetrateType == PenetrateType::None) return true;
  const auto hit = projectile.Entities();
  for (EntityRef& slot : hit) {
    if (slot == target) return false;
    if (slot.IsNone()) {
      slot = target;
      return true;
    }
  }
  return false;
}

}  // namespace Sim
