#pragma once
// The views of shots: a straight or homing projectile shows its pooled model (by the projectile
// spec's PrefabName) with its trails cleared; a lobbed one also flies its model along a parabola
// that leaves at height 1 and lands at height 0 at the end of its life time, pitched along the
// path. A lobbed shot with no life time at all shows its model on the ground, level.
#include "platform/engine/Behaviour.h"
#include "platform/engine/GameObject.h"
#include "platform/engine/Ref.h"
#include "platform/views/EntityView.h"

namespace Krothals {

class ProjectileClientData : public engine::Behaviour {
 public:
  // Authored: a lobbed model pitches along its flight path.
  bool UseRotation = true;

  // Clears every trail under the model.
  void TrailClear();
  void PlayEnableEffect();

 protected:
  void OnDisable() override;
};

class Projectile : public engine::Behaviour {
 public:
  static constexpr const char* kModelPath = "Prefabs/Projectiles/";

  engine::GameObject* ProjectileObject() const { return projectileObject.Get(); }
  ProjectileClientData* ClientData() const { return projectileClientData.Get(); }

 protected:
  void Awake() override;
  void Update() override;
  void OnDestroy() override;
  virtual void Initialize();
  void takeModel(const std::string& prefabName);

  engine::Ref<views::EntityView> entityView;
  engine::Ref<engine::GameObject> projectileObject;
  engine::Ref<ProjectileClientData> projectileClientData;

 private:
  void returnModel();

  bool pendingInitialize = true;
  int64_t instantiatedId = 0;
  int64_t destroyedId = 0;
};

class CurveProjectile : public Projectile {
 public:
  static constexpr float Gravity = 32.0f;

  float StartY() const { return startY; }
  float StartVelocityY() const { return startVelocityY; }
  float VelocityX() const { return velocityX; }

 protected:
  void Initialize() override;
  void Update() override;

 private:
  // The model at `elapsed` seconds of a flight of `lifeTime` seconds.
  void place(float elapsed);

  float startY = 1;
  float startVelocityY = 0;
  float velocityX = 0;
  float lifeTime = 0;
};

}  // namespace Krothals
