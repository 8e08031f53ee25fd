#pragma once
// The views of a train: each car's body by car type, the cargo container the simulation puts on a
// car and blows off again, and the container's overhead bar and hit flash.
#include "MaterialController.h"
#include "OverHeadUI.h"
#include "platform/engine/Behaviour.h"
#include "platform/engine/GameObject.h"
#include "platform/engine/Ref.h"
#include "platform/views/EntityView.h"
#include "simulation/model/Events.h"

namespace Krothals {

class TrainContainer : public engine::Behaviour {
 public:
  static constexpr const char* TemplatePath = "Prefabs/Trains/Container";

  void Initialize(views::EntityView* view) { entityView = view; }
  views::EntityView* EntityView() const { return entityView.Get(); }
  OverHeadUI* OverHeadUi() const { return overHeadUi.Get(); }
  MaterialController* Materials() const { return materialController.Get(); }
  float Flashing() const { return flashing; }

 protected:
  void Awake() override;
  void OnEnable() override;
  void OnDisable() override;
  void Update() override;

 private:
  engine::Ref<views::EntityView> entityView;
  engine::Ref<MaterialController> materialController;
  engine::Ref<OverHeadUI> overHeadUi;
  float flashing = 0;
};

class Train : public engine::Behaviour {
 public:
  static constexpr const char* kBodyPath = "Prefabs/Trains/";
  static constexpr const char* kLuggageEffectPath = "Prefabs/Effects/explosion_luggage";
  // The head car's trigger box, under its body.
  static constexpr const char* kHeadColliderName = "HeadCollider";

  engine::GameObject* Body() const { return body.Get(); }
  TrainContainer* Container() const;

 protected:
  void Awake() override;
  void Update() override;
  void OnDestroy() override;

 private:
  void onCharacterEvent(const Sim::EventCharacterEvent& e);

  engine::Ref<views::EntityView> entityView;
  engine::Ref<engine::GameObject> body;
  bool pendingBuild = true;
  bool subscribed = false;
  int64_t instantiatedId = 0;
};

}  // namespace Krothals
