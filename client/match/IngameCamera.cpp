#include "IngameCamera.h"

#include "FixedPoint.h"
#include "Smoothing.h"
#include "client/shell/SoundManager.h"
#include "platform/engine/App.h"
#include "platform/simkit/Runner.h"
#include "platform/tween/Tween.h"
#include "simulation/model/Character.h"
#include "simulation/model/Frame.h"
#include "simulation/rules/CharacterRules.h"

namespace Krothals {

namespace {

simkit::Runner* RunningGame() {
  simkit::Runner* r = simkit::Runner::Default();
  return r && !r->Stopped() ? r : nullptr;
}

engine::Vector3 Ground(engine::Vector3 p) { return {p.X, 0, p.Z}; }

}  // namespace

IngameCamera& IngameCamera::Build(engine::GameObject& object) {
  engine::App& app = object.GetApp();
  engine::GameObject* shake = app.CreateObject("ShakeObject", &object);
  engine::GameObject* cameraObject = app.CreateObject("Camera", shake);
  // High above and behind the followed character, looking down on it: the narrow field of view
  // of a far camera.
  cameraObject->SetLocalPosition({0, 120, -70});
  cameraObject->SetLocalEulerAngles({60, 0, 0});
  auto* camera = cameraObject->AddComponent<render::Camera>();
  camera->MainCamera = true;
  camera->FieldOfView = kNormalFieldOfView;
  engine::GameObject* listener = app.CreateObject("AudioListenerTarget", &object);
  IngameCamera* self = object.AddComponent<IngameCamera>();
  self->ShakeObject = shake;
  self->Camera = camera;
  self->AudioListenerTarget = listener;
  return *self;
}

void IngameCamera::OnEnable() {
  IngameController* c = IngameController::Instance();
  if (!c) return;
  controller = c;
  referenceChanged = c->OnCurrentReferenceChanged.Add([this](simkit::EntityRef r) { onCurrentReferenceChanged(r); });
  uiStateChanged = c->OnIngameUIStateChanged.Add([this](IngameController::UIState s) { onUIStateChanged(s); });
}

void IngameCamera::OnDisable() {
  if (IngameController* c = controller.Get()) {
    c->OnCurrentReferenceChanged.Remove(referenceChanged);
    c->OnIngameUIStateChanged.Remove(uiStateChanged);
  }
  controller.Reset();
  referenceChanged = uiStateChanged = 0;
}

void IngameCamera::SetPosition(engine::Vector3 position) {
  GetGameObject().SetPosition(position);
  if (ingameSoundOff) return;
  if (engine::GameObject* listener = AudioListenerTarget.Get()) moveListener(listener->Position());
}

void IngameCamera::moveListener(engine::Vector3 position) {
  if (SoundManager* sound = SoundManager::Instance()) sound->SetListenerPosition(position);
}

void IngameCamera::SetCameraFOV(float value) {
  render::Camera* camera = Camera.Get();
  if (!camera) return;
  engine::App& app = GetApp();
  tween::Kill(app, camera);
  engine::Ref<render::Camera> ref(camera);
  tween::To<float>(
      app, [ref] { return ref ? ref->FieldOfView : 0.0f; },
      [ref](float v) {
        if (ref) ref->FieldOfView = v;
      },
      value, kFieldOfViewSeconds)
      .SetTarget(camera)
      .SetEase(tween::Ease::InBack);
}

void IngameCamera::onCurrentReferenceChanged(simkit::EntityRef reference) {
  IngameController* c = controller.Get();
  views::EntityViewUpdater* updater = c ? c->EntityViewUpdater.Get() : nullptr;
  views::EntityView* view = updater ? updater->GetView(reference) : nullptr;
  engine::GameObject* next = view ? &view->GetGameObject() : nullptr;
  if (next != target.Get()) target = next;
  velocity = engine::Vector3::Zero();
  if (engine::GameObject* t = target.Get()) SetPosition(Ground(t->Position()));
}

void IngameCamera::onUIStateChanged(IngameController::UIState state) {
  if (state != IngameController::UIState::Reward) return;
  ingameSoundOff = true;
  moveListener(kSilentListenerPosition);
}

void IngameCamera::Update() {
  IngameController* c = controller.Get();
  simkit::Runner* runner = RunningGame();
  if (!c || !runner) return;
  auto& frame = static_cast<Sim::Frame&>(runner->PredictedFrame());
  const auto* character = frame.TryGet<Sim::Character>(c->CurrentReference());
  if (!character) return;
  const bool wide = Sim::Characters::IsBuffExists(frame, *character, Sim::CharacterBuffType::SniperSpecial);
  if (wide == zoomOut) return;
  zoomOut = wide;
  SetCameraFOV(wide ? kZoomOutFieldOfView : kNormalFieldOfView);
}

void IngameCamera::LateUpdate() {
  engine::GameObject* t = target.Get();
  if (!t) return;
  const float dt = static_cast<float>(GetApp().Time().DeltaTime());
  const engine::Vector3 position =
      Smoothing::SmoothDamp(GetGameObject().Position(), Ground(t->Position()), velocity, smoothTime, dt);
  SetPosition(position);
  if (simkit::Runner* runner = RunningGame()) {
    const engine::Vector3 at = GetGameObject().Position();
    runner->SetPredictionArea(FixedPoint::FromFloat(at.X, at.Z), kPredictionRadius);
  }
}

}  // namespace Krothals
