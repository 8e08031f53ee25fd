#pragma once
// The view side of every entity with a character (players, NPCs): how visible it is to the viewed
// player (hidden, half seen in a bush, fully seen), the hit flash, petrification, sinking in
// water with its wave effect, the heal and fire effects, the overhead bar and the ground marker.
//
// Opacity: the viewed player's own character is always seen; another is seen when it is exposed
// (in no bush and no building) or the viewed character sees it. Seen, it is drawn at 1, at 0.5 in
// a bush, at 1 again while ForceVisibleTime runs, and not at all under Disappear (its own viewer
// included). The shown opacity moves towards that at 8 per second.
#include <cstdint>
#include <vector>

#include "Marker.h"
#include "MaterialController.h"
#include "OverHeadUI.h"
#include "platform/engine/Behaviour.h"
#include "platform/engine/GameObject.h"
#include "platform/engine/Ref.h"
#include "platform/render/Animator.h"
#include "platform/render/ParticleSystem.h"
#include "platform/views/EntityView.h"
#include "simulation/model/Character.h"
#include "simulation/model/Events.h"
#include "simulation/model/Frame.h"

namespace Krothals {

class Character : public engine::Behaviour {
 public:
  static constexpr const char* kPetrificationShader = "Shader Graphs/IngameUnlitPetrification";
  static constexpr const char* kHealEffectPath = "Prefabs/Effects/heal_effect";
  static constexpr const char* kFireDamageEffectPath = "Prefabs/Effects/fireDamage_effect";
  static constexpr float kFlashSeconds = 0.05f;
  static constexpr float kAlphaPerSecond = 8.0f;
  static constexpr float kSinkDepth = 1.8f;
  static constexpr float kMarineSinkDepth = 0.9f;
  static constexpr float kSinkSmoothTime = 0.025f;

  // Authored: the parent of the unit or NPC model.
  engine::Ref<engine::GameObject> PrefabRoot;

  bool IsVisible() const { return currentAlpha > 0; }
  float CurrentAlpha() const { return currentAlpha; }
  float Flashing() const { return flashing; }
  OverHeadUI* OverHeadUi() const { return overHeadUi.Get(); }
  Krothals::Marker* Marker() const { return marker.Get(); }
  MaterialController* Materials() const { return materialController.Get(); }
  // The animators of the current model that still exist (a rebuilt model's old ones are gone).
  std::vector<render::Animator*> Animators() const;

  // Shown and hidden together with the character, and given its visibility at once. An object
  // stays on the list while it is active and, when it follows a target, follows this character
  // (a pooled effect given back, or taken again by another character, leaves it).
  void AddFollowObject(engine::GameObject* object);
  // The follow objects that are still this character's.
  std::vector<engine::GameObject*> FollowObjects();
  // Takes every animator under the view and the view's renderers (after its model is in place).
  void UpdateReferences();

  // The opacity the character should be drawn at for the match controller's viewed entity.
  static float TargetAlpha(Sim::Frame& frame, simkit::EntityRef self, const Sim::Character& character);

 protected:
  void Awake() override;
  void OnEnable() override;
  void OnDisable() override;
  void Update() override;

 private:
  void onCharacterEvent(const Sim::EventCharacterEvent& e);
  void onCharacterDamaged(const Sim::EventCharacterDamaged& e);
  void sink(Sim::Frame& frame, const Sim::Character& character, float& height, float& depth);

  float velocityY = 0;
  float currentAlpha = 1;
  float flashing = 0;
  engine::Ref<views::EntityView> entityView;
  // Weak: a reused view drops its old model, whose animators go before the new model is taken.
  std::vector<engine::Ref<render::Animator>> animators;
  engine::Ref<MaterialController> materialController;
  engine::Ref<OverHeadUI> overHeadUi;
  engine::Ref<Krothals::Marker> marker;
  engine::Ref<render::ParticleSystem> waveEffect;
  // Drops the follow objects that are no longer this character's.
  void pruneFollowObjects();
  bool followsThis(const engine::GameObject& object) const;

  std::vector<engine::Ref<engine::GameObject>> followObjectList;
};

// Hit flash shared by characters and cargo containers: "_Flash" grey while `flashing` runs (it
// falls by `deltaTime`), black otherwise.
void ApplyHitFlash(MaterialController& materials, float& flashing, float deltaTime);

// The frame a view reads: its bound frame, or the predicted one.
Sim::Frame* BoundFrameOf(const views::EntityView* view);
Sim::Frame* PredictedFrameOf(const views::EntityView* view);

}  // namespace Krothals
