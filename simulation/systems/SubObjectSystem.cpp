#include "simulation/systems/SubObjectSystem.h"

#include <span>

#include "platform/simkit/Physics2D.h"
#include "platform/simkit/Transform2D.h"
#include "simulation/model/Character.h"
#include "simulation/model/SubObject.h"
#include "simulation/rules/CharacterRules.h"
#include "simulation/specs/Consts.h"

namespace Sim {

using simkit::EntityRef;
using simkit::FP;

namespace {

bool Explodes(SubObjectType type) { return type == SubObjectType::BomberSkill || type == SubObjectType::BomberPassive; }

}  // namespace

void SubObjectSystem::Update(Frame& f) {
  const FP dt = f.Global()->DeltaTime;
  entities_.clear();
  f.ForEach<SubObject>([&](EntityRef entity, SubObject&) { entities_.push_back(entity); });
  for (const EntityRef entity : entities_) {
    SubObject* s = f.TryGet<SubObject>(entity);
    if (!s || !Explodes(s->Type) || f.IsCulled(entity)) continue;
    if (s->LifeTime > FP{}) s->LifeTime -= dt;
    if (s->LifeTime > FP{}) continue;
    const EntityRef owner = s->EntityRef;
    if (!f.Has<Character>(owner)) continue;
    Explosion(f, owner, entity, s->Type);
    f.Destroy(entity);
  }
}

void SubObjectSystem::OnTriggerEnter2D(simkit::Frame& frame, const simkit::TriggerInfo2D& info) {
  Frame& f = static_cast<Frame&>(frame);
  const SubObject* mine = f.TryGet<SubObject>(info.Entity);
  if (!mine || mine->Type != SubObjectType::BomberSkill) return;
  if (info.Other.IsNone() || info.Other == mine->EntityRef || !f.Has<Character>(info.Other)) return;
  Explosion(f, info.Other, info.Entity, SubObjectType::BomberSkill);
  f.Destroy(info.Entity);
}

void SubObjectSystem::Explosion(Frame& f, EntityRef character, EntityRef subObject, SubObjectType type) {
  const SubObject* s = f.TryGet<SubObject>(subObject);
  const simkit::Transform2D* t = f.TryGet<simkit::Transform2D>(subObject);
  if (!s || !t) return;
  // Copied: applying the actions may move the stores.
  const SubObject bomb = *s;
  const simkit::FPVector2 position = t->Position;
  const EntityRef owner = bomb.EntityRef;
  FP radius = Consts::MeterBase * FP::FromInt(ReviveBombRadiusMeters);
  if (type == SubObjectType::BomberSkill) {
    radius = Consts::MeterBase * FP::FromInt(MineRadiusMeters);
    f.Events().EffectEvent(character, EffectType::BomberSkillExplosion, position, FP{}, FP{});
  }
  const std::span<const SkillAction> actions(bomb.Actions().Data, static_cast<size_t>(bomb.Actions().Length));
  const simkit::HitCollection hits =
      simkit::Physics2D(f).OverlapCircle(position, radius, Consts::LayerMaskDefault, Consts::QueryOptionsDefault);
  for (const simkit::Hit2D& hit : hits) {
    if (hit.Entity.IsNone() || hit.Entity == owner || !f.Has<Character>(hit.Entity)) continue;
    // Dead and vanished characters are left alone by the action processing.
    Characters::ProcessSkillActions(f, hit.Entity, owner, actions);
  }
}

}  // namespace Sim
