#include "Projectile.h"

#include <cmath>
#include <numbers>

#include "Character.h"
#include "Player.h"
#include "client/shell/InstanceManager.h"
#include "platform/render/TrailRenderer.h"
#include "platform/simkit/FrameAssets.h"
#include "simulation/model/CurveProjectile.h"
#include "simulation/model/Projectile.h"
#include "simulation/specs/ProjectileSpec.h"

namespace Krothals {

void ProjectileClientData::TrailClear() {
  for (render::TrailRenderer* trail : GetGameObject().GetComponentsInChildren<render::TrailRenderer>(true)) trail->Clear();
}

void ProjectileClientData::PlayEnableEffect() { TrailClear(); }

void ProjectileClientData::OnDisable() {
  TrailClear();
  PlayEnableEffect();
}

void Projectile::Awake() {
  entityView = GetComponent<views::EntityView>();
  if (views::EntityView* view = entityView.Get()) {
    // A pooled view bound again flies the new shot's model.
    instantiatedId = view->EntityInstantiated.Add([this](views::EntityView&) {
      returnModel();
      pendingInitialize = true;
    });
    destroyedId = view->EntityDestroyed.Add([this](views::EntityView&) { returnModel(); });
  }
}

void Projectile::OnDestroy() {
  if (views::EntityView* view = entityView.Get()) {
    view->EntityInstantiated.Remove(instantiatedId);
    view->EntityDestroyed.Remove(destroyedId);
  }
}

void Projectile::returnModel() {
  // A view being destroyed takes its model with it.
  if (GetGameObject().IsDestroyed()) return;
  if (InstanceManager* pool = InstanceManager::Instance()) pool->Return(projectileObject);
  projectileObject.Reset();
  projectileClientData.Reset();
}

void Projectile::Update() {
  if (!pendingInitialize || !PredictedFrameOf(entityView.Get())) return;
  pendingInitialize = false;
  Initialize();
}

void Projectile::takeModel(const std::string& prefabName) {
  engine::GameObject* model = TakePooled(kModelPath + prefabName, &GetGameObject());
  if (!model) return;
  projectileObject = model;
  projectileClientData = model->GetComponent<ProjectileClientData>();
}

void Projectile::Initialize() {
  views::EntityView* view = entityView.Get();
  Sim::Frame* frame = PredictedFrameOf(view);
  const auto* shot = frame ? frame->TryGet<Sim::Projectile>(view->EntityRef()) : nullptr;
  if (!shot) return;
  const Sim::ProjectileSpec* spec = simkit::FindAsset(*frame, shot->ProjectileSpec);
  if (!spec) return;
  takeModel(spec->PrefabName);
  if (ProjectileClientData* data = projectileClientData.Get()) data->TrailClear();
}

void CurveProjectile::Initialize() {
  views::EntityView* view = entityView.Get();
  Sim::Frame* frame = PredictedFrameOf(view);
  const auto* shot = frame ? frame->TryGet<Sim::CurveProjectile>(view->EntityRef()) : nullptr;
  if (!shot) return;
  const Sim::ProjectileSpec* spec = simkit::FindAsset(*frame, shot->ProjectileSpec);
  if (!spec) return;
  takeModel(spec->PrefabName);
  if (ProjectileClientData* data = projectileClientData.Get()) data->PlayEnableEffect();
  startY = 1;
  lifeTime = shot->LifeTime.AsFloat();
  // Reaches height 0 at t = lifeTime: startY + v t - 16 t^2 = 0.
  startVelocityY = lifeTime > 0 ? (16.0f * lifeTime * lifeTime - 1.0f) / lifeTime : 0.0f;
  velocityX = shot->Velocity.Magnitude().AsFloat();
  place(0);
}

void CurveProjectile::Update() {
  Projectile::Update();
  views::EntityView* view = entityView.Get();
  Sim::Frame* frame = PredictedFrameOf(view);
  const auto* shot = frame ? frame->TryGet<Sim::CurveProjectile>(view->EntityRef()) : nullptr;
  if (!shot) return;
  place((shot->LifeTime - shot->Time).AsFloat());
}

void CurveProjectile::place(float elapsed) {
  engine::GameObject* model = projectileObject.Get();
  if (!model) return;
  engine::Vector3 position = model->LocalPosition();
  if (lifeTime <= 0) {
    // No flight: the shot lands where it starts.
    position.Y = 0;
    model->SetLocalPosition(position);
    return;
  }
  position.Y = startY + startVelocityY * elapsed - 16.0f * elapsed * elapsed;
  model->SetLocalPosition(position);
  ProjectileClientData* data = projectileClientData.Get();
  if (data && data->UseRotation) {
    engine::Vector3 angles = model->LocalEulerAngles();
    angles.X = std::atan2(-(startVelocityY - Gravity * elapsed), velocityX) * 180.0f / std::numbers::pi_v<float>;
    model->SetLocalEulerAngles(angles);
  }
}

}  // namespace Krothals
