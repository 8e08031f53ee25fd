/*
 * Builds and drives the visible robot and pilot of one simulated player, and holds the shared
 * helpers that copy templates, take pooled effects and play sounds. When the view is instantiated,
 * the old models go and a flag asks the next Update to build new ones, because building reads the
 * simulation frame. Update then carries the player's state into the animators, the footsteps, the
 * upper body and the presentations. Simulation events pass to the pilot and then the robot
 * presentation, while raw room events bring up emoticon bubbles. Model references may be empty, so
 * they are checked before use.
 */
#include "Player.h"

#include <fmt/format.h>

#include "IngameController.h"
#include "client/server/TableManager.h"
#include "client/server/Utilities.h"
#include "client/shell/Extensions.h"
#include "client/shell/InstanceManager.h"
#include "client/shell/SoundObject.h"
#include "platform/engine/App.h"
#include "platform/engine/AudioClip.h"
#include "platform/engine/Log.h"
#include "platform/simkit/PhysicsBody2D.h"
#include "platform/simkit/Runner.h"
#include "platform/views/EventSubscription.h"
#include "simulation/model/Player.h"
#include "simulation/scripts/Pilots.h"
#include "simulation/scripts/Robots.h"

namespace Krothals {

// Makes a new copy without going through the pool. Callers must handle null, which comes back
// after a logged error when there is no manager or no template for the path.
engine::GameObject* InstantiatePlain(engine::App& app, const std::string& path, engine::GameObject* parent) {
  InstanceManager* cache = InstanceManager::Instance();
  std::shared_ptr<engine::Template> source = cache ? cache->GetResource<engine::Template>(path) : nullptr;
  if (!source) {
    engine::Log::Error("No template: " + path);
    return nullptr;
  }
  engine::GameObject* copy = app.Instantiate(source, nullptr);
  // Passing false keeps the local placement from the template, so the copy sits relative to its
  // new parent.
  if (copy && parent) copy->SetParent(parent, false);
  return copy;
}

// Returns null without a log entry when there is no manager or the pool gives nothing. The copy is
// not activated here.
engine::GameObject* TakePooled(const std::string& path, engine::GameObject* parent) {
  InstanceManager* pool = InstanceManager::Instance();
  engine::GameObject* copy = pool ? pool->GetFromResources(path) : nullptr;
  if (copy && parent) copy->SetParent(parent, false);
  return copy;
}

// Leaves the parent alone and sets the world position, for effects that stay where they start
// instead of moving with a pilot.
engine::GameObject* TakePooledAt(const std::string& path, engine::Vector3 position) {
  InstanceManager* pool = InstanceManager::Instance();
  engine::GameObject* copy = pool ? pool->GetFromResources(path) : nullptr;
  if (copy) copy->SetPosition(position);
  return copy;
}

void PlaySoundIn(const std::string& path, engine::GameObject& transform) {
  InstanceManager* cache = InstanceManager::Instance();
  std::shared_ptr<engine::AudioClip> clip = cache ? cache->GetResource<engine::AudioClip>(path) : nullptr;
  if (clip) SoundObject::PlaySoundInTransform(clip, transform);
}

// The table row is looked up by script name first and by unit id second, and the row's PrefabName
// wins over the script's. With no row, or a row found by id that has no PrefabName, the script
// name itself gets the skin.
std::string Player::UnitModelName(const std::string& scriptName, int32_t unitId, int32_t skin) {
  const TableManager& tables = TableManager::Instance();
  const ::UnitTable* unit =
      tables.UnitTable.Find([&](const ::UnitTable& row) { return row.PrefabName && *row.PrefabName == scriptName; });
  if (!unit) unit = tables.UnitTable.Find([&](const ::UnitTable& row) { return row.Id == unitId; });
  if (!unit || !unit->PrefabName) return Utilities::GetUnitNameWithSkin(scriptName, skin);
  return Utilities::GetUnitNameWithSkin(*unit->PrefabName, skin);
}

void Player::Awake() {
  if (simkit::Runner* runner = simkit::Runner::Default())
    views::Subscribe<Sim::EventPlayerEvent>(runner->Events(), *this,
                                            [this](const Sim::EventPlayerEvent& e) { onPlayerEvent(e); });
  entityView = GetComponent<views::EntityView>();
  character = GetComponent<Krothals::Character>();
  if (views::EntityView* view = entityView.Get()) {
    // The handlers capture this object, so OnDestroy has to remove them by the kept ids; otherwise
    // the view would call into a destroyed component.
    destroyedId = view->EntityDestroyed.Add([this](views::EntityView& v) { onDestroyed(v); });
    instantiatedId = view->EntityInstantiated.Add([this](views::EntityView& v) { onInstantiated(v); });
  }
}

void Player::OnEnable() {
  IngameController* controller = IngameController::Instance();
  if (!controller) return;
  // The controller is remembered so that OnDisable unsubscribes from the very one used here, even
  // if Instance() gives another by then, and does nothing if it is gone.
  rawEventSource = controller;
  rawEventSubscription = controller->OnRawEventReceived.Add(
      [this](uint8_t code, int32_t actor, const rooms::Value& data) { onRawEvent(code, actor, data); });
}

void Player::OnDisable() {
  if (IngameController* controller = rawEventSource.Get()) controller->OnRawEventReceived.Remove(rawEventSubscription);
  rawEventSource.Reset();
}

void Player::OnDestroy() {
  if (views::EntityView* view = entityView.Get()) {
    view->EntityDestroyed.Remove(destroyedId);
    view->EntityInstantiated.Remove(instantiatedId);
  }
}

void Player::onInstantiated(views::EntityView&) {
  // A reused view shows nothing of the player it showed before.
  returnEmoticon();
  tearDown();
  // The build waits for Update, which has the bound frame that it needs.
  pendingBuild = true;
}

void Player::tearDown() {
  if (engine::GameObject* model = robotModel.Get()) {
    // Out of the view at once: the character takes its renderers again before the end of the frame.
    model->SetActive(false);
    model->SetParent(nullptr, false);
    engine::Destroy(model);
  }
  robotModel.Reset();
  // The pilot was hung below the robot model and goes with it, so clearing the reference is
  // enough.
  pilotModel.Reset();
  robotAnimator.Reset();
  robotClientData.Reset();
  pilotClientData.Reset();
  upperTransform.Reset();
}

void Player::build(Sim::Frame& frame) {
  views::EntityView* view = entityView.Get();
  const auto* player = frame.TryGet<Sim::Player>(view->EntityRef());
  if (!player) return;
  engine::GameObject& self = GetGameObject();
  Krothals::Character* characterView = character.Get();
  engine::GameObject* prefabRoot = characterView ? characterView->PrefabRoot.Get() : nullptr;

  // 1. The robot model.
  const Sim::Robots::Base* robotScript = Sim::Robots::HasScript(player->RobotType) ? Sim::Robots::Get(player->RobotType) : nullptr;
  const std::string robotName = robotScript ? UnitModelName(robotScript->PrefabName, static_cast<int32_t>(player->RobotType),
                                                            player->RobotSkin)
                                            : std::string();
  // Under the character's PrefabRoot when there is one, otherwise directly under this object.
  engine::GameObject* robot = InstantiatePlain(GetApp(), kRobotPath + robotName, prefabRoot ? prefabRoot : &self);
  if (robot) {
    robotModel = robot;
    SceneObjectExtensions::SetLayerRecursively(*robot, self.Layer());
    robotAnimator = robot->GetComponentInChildren<render::Animator>(true);

    // 2. The upper body turns in its own transform.
    engine::GameObject* rootJoint = robot->FindInDescendants("root_jnt");
    engine::GameObject* upperBody = robot->FindInDescendants("upperBody_jnt");
    if (rootJoint) {
      // The new node goes between root_jnt and upperBody_jnt. The joint keeps its local pose, so
      // Update can set the node's angles without overwriting the joint's own. Without root_jnt
      // there is no node, and Update skips the turn.
      engine::GameObject* upper = GetApp().CreateObject("UpperTransform", rootJoint);
      upperTransform = upper;
      if (upperBody) upperBody->SetParent(upper, false);
    }
    robotClientData = robot->GetComponent<RobotClientData>();

    // 3. The pilot on the chest.
    const Sim::Pilots::Base* pilotScript = Sim::Pilots::HasScript(player->PilotType) ? Sim::Pilots::Get(player->PilotType) : nullptr;
    const std::string pilotName = pilotScript ? UnitModelName(pilotScript->PrefabName, static_cast<int32_t>(player->PilotType),
                                                              player->PilotSkin)
                                              : std::string();
    engine::GameObject* chest = robot->FindInDescendants("chest_jnt");
    // A robot without chest_jnt carries the pilot at its root. The pilot is made only when the
    // robot exists, so a missing robot means no pilot either.
    engine::GameObject* pilot = InstantiatePlain(GetApp(), kPilotPath + pilotName, chest ? chest : robot);
    if (pilot) {
      pilotModel = pilot;
      SceneObjectExtensions::SetLayerRecursively(*pilot, self.Layer());
      pilotClientData = pilot->GetComponent<PilotClientData>();
      if (PilotAnimatorSetter* setter = pilot->GetComponentInChildren<PilotAnimatorSetter>(true))
        setter->SetPilotAnimator(player->RobotType, AnimatorType::Ingame);
    }
  }

  // 4. Footsteps.
  footStepEffect = self.FindInDescendants("footStep_effect");

  // 5. The presentations, then the character's references to the models.
  if (RobotClientData* robotData = robotClientData.Get()) robotData->Initialize(view, pilotClientData.Get());
  // Each presentation gets the other one, which is null when that model or its component is
  // missing.
  if (PilotClientData* pilotData = pilotClientData.Get()) pilotData->Initialize(view, robotClientData.Get());
  // Runs last, when additions made by the presentations, such as the Bomber's bomb, already hang
  // on the models.
  if (characterView) characterView->UpdateReferences();

  // 6. The local player is the one the match follows.
  simkit::Runner* runner = simkit::Runner::Default();
  IngameController* controller = IngameController::Instance();
  // A negative slot is turned away before the runner is asked about it.
  if (runner && controller && player->PlayerRef.Slot() >= 0 && runner->IsLocalSlot(player->PlayerRef.Slot()))
    controller->SetCurrentReference(view->EntityRef());
}

void Player::Update() {
  views::EntityView* view = entityView.Get();
  Sim::Frame* frame = BoundFrameOf(view);
  if (!frame) return;
  if (pendingBuild) {
    // Cleared first, so one instantiation leads to one build; the rest of this same Update already
    // drives the new models.
    pendingBuild = false;
    build(*frame);
  }
  const simkit::EntityRef self = view->EntityRef();
  const auto* player = frame->TryGet<Sim::Player>(self);
  const auto* body = frame->TryGet<simkit::PhysicsBody2D>(self);
  const auto* characterState = frame->TryGet<Sim::Character>(self);
  if (!player || !body || !characterState) return;

  // 1. Walking.
  const bool walking = body->Velocity.Magnitude() > simkit::FP{};
  PilotClientData* pilot = pilotClientData.Get();
  render::Animator* pilotAnimator = pilot ? pilot->Animator.Get() : nullptr;
  render::Animator* robot = robotAnimator.Get();
  if (pilotAnimator) pilotAnimator->SetBool("IsWalking", walking);
  if (robot) robot->SetBool("IsWalking", walking);

  // 2. Aiming.
  if (pilotAnimator && pilotAnimator->HasParameter("IsAiming"))
    pilotAnimator->SetBool("IsAiming", player->AimingFireState == Sim::FireState::PilotSkill && player->IsAiming);
  // IsAiming is shared by both weapons. AimingFireState decides who takes the pose, so the pilot
  // and the robot are not set to aim at the same time.
  if (robot)
    robot->SetBool("IsAttackAiming", player->AimingFireState == Sim::FireState::RobotAttack && player->IsAiming);

  // 3. Footsteps on land while moving.
  if (engine::GameObject* steps = footStepEffect.Get()) {
    // Standing still or being in water is enough to switch the steps off.
    const bool active = !characterState->InWater && walking;
    if (steps->ActiveSelf() != active) steps->SetActive(active);
  }

  // 4. The upper body's turn.
  if (engine::GameObject* upper = upperTransform.Get())
    upper->SetLocalEulerAngles(engine::Vector3{0, player->UpperAngle.AsFloat() * kRadiansToDegrees, 0});

  // 5. The presentations.
  if (pilot) pilot->OnUpdate(*frame, *player, *characterState);
  if (RobotClientData* robotData = robotClientData.Get()) robotData->OnUpdate(*frame, *player, *characterState);
}

void Player::onPlayerEvent(const Sim::EventPlayerEvent& e) {
  views::EntityView* view = entityView.Get();
  // The subscription is to the runner's events, not to this entity's, so events from other sources
  // are dropped here.
  if (!view || e.Source != view->EntityRef()) return;
  // The simulation is flat: its X and Y become world X and Z at height 0, so (3, 5) becomes (3, 0,
  // 5).
  const engine::Vector3 position{e.Position.X.AsFloat(), 0, e.Position.Y.AsFloat()};
  // The sign flips because the two sides turn in opposite directions: a rotation of 0.5 is passed
  // on as -0.5. The value stays in radians; Frank's fist, for one, converts it to degrees.
  const float angle = -e.Rotation.AsFloat();
  if (PilotClientData* pilot = pilotClientData.Get()) pilot->OnPlayerEvent(e.EventType, position, angle);
  if (RobotClientData* robot = robotClientData.Get()) robot->OnPlayerEvent(e.EventType, position, angle);
}

// The kept reference alone does not prove that the bubble still belongs here; it counts only while
// it follows this object. returnEmoticon and LateUpdate both ask through this method, so neither
// returns nor moves a bubble that now follows another player.
Emoticon* Player::EmoticonObject() const {
  Emoticon* bubble = emoticonObject.Get();
  return bubble && bubble->FollowObject() == &GetGameObject() ? bubble : nullptr;
}

void Player::returnEmoticon() {
  // A bubble that ended its animation went back by itself and stopped following; the pool may
  // have handed it to another view since.
  if (Emoticon* bubble = EmoticonObject()) InstanceManager::ReturnOrDestroy(&bubble->GetGameObject());
  emoticonObject.Reset();
}

void Player::onRawEvent(uint8_t code, int32_t actor, const rooms::Value& data) {
  if (code != IngameController::RawEventSendEmoticon) return;
  views::EntityView* view = entityView.Get();
  Sim::Frame* frame = BoundFrameOf(view);
  const auto* player = frame ? frame->TryGet<Sim::Player>(view->EntityRef()) : nullptr;
  simkit::Runner* runner = simkit::Runner::Default();
  if (!player || !player->PlayerRef.IsValid() || !runner) return;
  // Bots and offline players have no room actor.
  const int32_t owner = runner->ActorOfSlot(player->PlayerRef.Slot());
  // Every enabled Player subscribed to the controller gets the event; it goes on only where the
  // sending actor owns this player's slot.
  if (owner < 0 || owner != actor) return;
  const Krothals::Character* characterView = character.Get();
  // A character that is not visible gets no bubble, which would otherwise show where it is.
  if (!characterView || !characterView->IsVisible()) return;
  // The index comes from a peer: only an int that names a face is shown.
  const int32_t* index = std::get_if<int32_t>(&data);
  if (!index) return;
  InstanceManager* pool = InstanceManager::Instance();
  Emoticon* bubble = pool ? pool->GetFromResources<Emoticon>(*PathAttribute<Emoticon>::GetPath()) : nullptr;
  if (!bubble) return;
  // Whether the index names a face is asked of the bubble itself, so one has to be taken first. On
  // a bad index it goes straight back, and a bubble already showing is left as it was.
  if (!bubble->HasImage(*index)) {
    pool->Return(bubble);
    return;
  }
  // The earlier bubble goes back only now that its replacement is certain, so a player shows one
  // at a time.
  returnEmoticon();
  // Sets the followed object, which EmoticonObject compares later, and the face before the bubble
  // becomes active.
  bubble->Initialize(&GetGameObject(), kEmoticonOffset, *index);
  bubble->GetGameObject().SetActive(true);
  emoticonObject = bubble;
}

void Player::LateUpdate() {
  if (Emoticon* bubble = EmoticonObject()) bubble->UpdatePosition();
}

void Player::onDestroyed(views::EntityView&) {
  // The effect gets no parent here, so it is not tied to the view that is going away.
  TakePooledAt(kDeadEffectPath, GetGameObject().Position());
}

}  // namespace Krothals
