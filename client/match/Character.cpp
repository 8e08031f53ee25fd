#include "Character.h"

#include <algorithm>
#include <cmath>

#include "FollowTarget.h"
#include "IngameController.h"
#include "Smoothing.h"
#include "client/server/Constants.h"
#include "client/server/Utilities.h"
#include "client/shell/InstanceManager.h"
#include "platform/engine/App.h"
#include "platform/render/Shader.h"
#include "platform/simkit/Runner.h"
#include "platform/views/EventSubscription.h"
#include "simulation/rules/CharacterRules.h"

namespace Krothals {

namespace {

float MoveTowards(float current, float target, float maxDelta) {
  if (std::fabs(target - current) <= maxDelta) return target;
  return current + (target > current ? maxDelta : -maxDelta);
}

}  // namespace

Sim::Frame* BoundFrameOf(const views::EntityView* view) {
  return view ? static_cast<Sim::Frame*>(view->BoundFrame()) : nullptr;
}

Sim::Frame* PredictedFrameOf(const views::EntityView* view) {
  return view ? static_cast<Sim::Frame*>(view->PredictedFrame()) : nullptr;
}

void ApplyHitFlash(MaterialController& materials, float& flashing, float deltaTime) {
  if (flashing > 0) {
    materials.SetColor("_Flash", engine::Color{0.5f, 0.5f, 0.5f, 1});
    flashing -= deltaTime;
  } else {
    materials.SetColor("_Flash", engine::Color::Black());
  }
}

void Character::Awake() {
  if (simkit::Runner* runner = simkit::Runner::Default()) {
    views::Subscribe<Sim::EventCharacterEvent>(runner->Events(), *this,
                                               [this](const Sim::EventCharacterEvent& e) { onCharacterEvent(e); });
    views::Subscribe<Sim::EventCharacterDamaged>(runner->Events(), *this,
                                                 [this](const Sim::EventCharacterDamaged& e) { onCharacterDamaged(e); });
  }
  entityView = GetComponent<views::EntityView>();
  materialController = GetGameObject().AddComponent<MaterialController>();
  for (render::ParticleSystem* particles : GetGameObject().GetComponentsInChildren<render::ParticleSystem>(true)) {
    if (particles->GetGameObject().Name() == "wave_01_effect") {
      waveEffect = particles;
      break;
    }
  }
}

void Character::OnEnable() {
  InstanceManager* pool = InstanceManager::Instance();
  if (!pool) return;
  pool->GetFromResources(overHeadUi, OverHeadUI::TemplatePath.Path);
  pool->GetFromResources(marker, Marker::TemplatePath.Path);
  if (OverHeadUI* bar = overHeadUi.Get()) {
    bar->Initialize(PrefabRoot.Get(), engine::Vector3{0, 0, 4.5f});
    bar->GetGameObject().SetActive(true);
  }
}

void Character::OnDisable() {
  if (MaterialController* materials = materialController.Get()) {
    materials->SetRenderersEnabled(true);
    materials->Restore();
  }
  if (InstanceManager* pool = InstanceManager::Instance()) {
    pool->Return(overHeadUi);
    pool->Return(marker);
  }
  overHeadUi.Reset();
  marker.Reset();
}

void Character::AddFollowObject(engine::GameObject* object) {
  if (!object) return;
  pruneFollowObjects();
  const bool listed = std::any_of(followObjectList.begin(), followObjectList.end(),
                                  [&](const engine::Ref<engine::GameObject>& follow) { return follow.Get() == object; });
  if (!listed) followObjectList.emplace_back(object);
  Utilities::SetVisible(*object, IsVisible());
}

std::vector<engine::GameObject*> Character::FollowObjects() {
  pruneFollowObjects();
  std::vector<engine::GameObject*> objects;
  for (const engine::Ref<engine::GameObject>& follow : followObjectList) objects.push_back(follow.Get());
  return objects;
}

bool Character::followsThis(const engine::GameObject& object) const {
  if (!object.ActiveInHierarchy()) return false;
  const FollowTarget* follow = object.GetComponent<FollowTarget>();
  if (!follow) return true;
  const engine::GameObject* target = follow->Target.Get();
  const engine::GameObject& self = GetGameObject();
  return target && (target == &self || target->IsDescendantOf(self));
}

void Character::pruneFollowObjects() {
  std::erase_if(followObjectList, [&](const engine::Ref<engine::GameObject>& follow) {
    const engine::GameObject* object = follow.Get();
    return !object || !followsThis(*object);
  });
}

std::vector<render::Animator*> Character::Animators() const {
  std::vector<render::Animator*> live;
  for (const engine::Ref<render::Animator>& animator : animators) {
    if (render::Animator* a = animator.Get()) live.push_back(a);
  }
  return live;
}

void Character::UpdateReferences() {
  animators.clear();
  for (render::Animator* animator : GetGameObject().GetComponentsInChildren<render::Animator>(true))
    animators.emplace_back(animator);
  if (MaterialController* materials = materialController.Get()) materials->Initialize(GetGameObject());
}

float Character::TargetAlpha(Sim::Frame& frame, simkit::EntityRef self, const Sim::Character& character) {
  const bool exposed = character.BushIndex <= 0 && character.BuildingIndex <= 0;
  bool seen = exposed;
  if (IngameController* controller = IngameController::Instance()) {
    const simkit::EntityRef viewer = controller->CurrentReference();
    if (viewer == self) {
      seen = true;
    } else if (const auto* viewerCharacter = frame.TryGet<Sim::Character>(viewer)) {
      seen = exposed || Sim::Characters::IsVisible(frame, *viewerCharacter, &character);
    }
  }
  if (!seen) return 0;
  if (Sim::Characters::IsBuffExists(frame, character, Sim::CharacterBuffType::Disappear)) return 0;
  if (character.ForceVisibleTime > simkit::FP{}) return 1;
  if (character.BushIndex > 0) return 0.5f;
  return 1;
}

void Character::sink(Sim::Frame& frame, const Sim::Character& character, float& height, float& depth) {
  depth = Sim::Characters::IsBuffExists(frame, character, Sim::CharacterBuffType::MarinePassive) ? kMarineSinkDepth : kSinkDepth;
  engine::GameObject* root = PrefabRoot.Get();
  if (!root) {
    height = 0;
    return;
  }
  engine::Vector3 local = root->LocalPosition();
  const float target = character.InWater ? -depth : 0.0f;
  local.Y = Smoothing::SmoothDamp(local.Y, target, velocityY, kSinkSmoothTime, frame.DeltaTime().AsFloat());
  root->SetLocalPosition(local);
  height = local.Y;
}

void Character::Update() {
  views::EntityView* view = entityView.Get();
  Sim::Frame* frame = BoundFrameOf(view);
  if (!frame) return;
  const simkit::EntityRef self = view->EntityRef();
  const auto* found = frame->TryGet<Sim::Character>(self);
  if (!found) return;
  const Sim::Character& character = *found;
  MaterialController* materials = materialController.Get();
  const float deltaTime = static_cast<float>(GetApp().Time().DeltaTime());

  // 1. Petrification.
  const bool petrified = Sim::Characters::IsBuffExists(*frame, character, Sim::CharacterBuffType::Petrification);
  for (const engine::Ref<render::Animator>& animator : animators) {
    if (render::Animator* a = animator.Get()) a->Speed = petrified ? 0.0f : 1.0f;
  }
  if (materials) materials->SetShader(petrified ? render::Shader::Find(GetApp(), kPetrificationShader) : nullptr);

  // 2. Hit flash.
  if (materials) ApplyHitFlash(*materials, flashing, deltaTime);

  // 3. Overhead bar.
  if (OverHeadUI* bar = overHeadUi.Get()) bar->UpdateData(*frame, character);

  // 4. Target opacity.
  const float target = TargetAlpha(*frame, self, character);

  // 5. Sinking, 6. the wave effect.
  float height = 0;
  float depth = kSinkDepth;
  sink(*frame, character, height, depth);
  if (render::ParticleSystem* wave = waveEffect.Get()) wave->EmissionEnabled = static_cast<bool>(character.InWater);

  // 7. Shown opacity.
  const float alpha = MoveTowards(currentAlpha, target, kAlphaPerSecond * deltaTime);
  if (alpha != currentAlpha) {
    currentAlpha = alpha;
    const bool visible = alpha > 0;
    if (materials) {
      materials->SetAlpha("_Color", alpha);
      materials->SetRenderersEnabled(visible);
    }
    if (OverHeadUI* bar = overHeadUi.Get()) bar->SetVisible(visible);
    if (engine::GameObject* root = PrefabRoot.Get()) Utilities::SetVisible(*root, visible);
    pruneFollowObjects();
    for (const engine::Ref<engine::GameObject>& follow : followObjectList) Utilities::SetVisible(*follow.Get(), visible);
  }

  // 8. Ground marker.
  if (Krothals::Marker* ground = marker.Get()) {
    ground->GetGameObject().SetPosition(GetGameObject().Position() +
                                        engine::Vector3{0, Constants::CharacterBottomMarkerHeight, 0});
    const float sunk = std::clamp(1.0f - std::fabs(height / depth), 0.0f, 1.0f);
    ground->SetAlpha(currentAlpha * (0.4f + (1.0f - 0.4f) * sunk));
    ground->SetPowerMarker(character.RobotPowerLevel, character.PilotPowerLevel);
  }
}

void Character::onCharacterEvent(const Sim::EventCharacterEvent& e) {
  views::EntityView* view = entityView.Get();
  if (!view || e.Target != view->EntityRef() || currentAlpha <= 0) return;
  const char* path = nullptr;
  if (e.EventType == Sim::CharacterEventType::UseHealKit)
    path = kHealEffectPath;
  else if (e.EventType == Sim::CharacterEventType::DangerZoneHurt)
    path = kFireDamageEffectPath;
  if (!path) return;
  if (InstanceManager* pool = InstanceManager::Instance())
    if (engine::GameObject* effect = pool->GetFromResources(path)) effect->SetParent(&GetGameObject(), false);
}

void Character::onCharacterDamaged(const Sim::EventCharacterDamaged& e) {
  views::EntityView* view = entityView.Get();
  if (!view || e.Target != view->EntityRef() || currentAlpha <= 0) return;
  flashing = kFlashSeconds;
}

}  // namespace Krothals
