#include "LocalInput.h"

#include <fmt/format.h>

#include <algorithm>
#include <charconv>
#include <string_view>

#include "AimingGuide.h"
#include "ButtonGradeEffect.h"
#include "CurveAimingGuide.h"
#include "FixedPoint.h"
#include "IngameController.h"
#include "client/shell/InstanceManager.h"
#include "client/shell/SoundManager.h"
#include "platform/engine/AudioClip.h"
#include "platform/engine/Sprite.h"
#include "platform/simkit/FrameAssets.h"
#include "platform/simkit/Transform2D.h"
#include "platform/views/EntityViewUpdater.h"
#include "simulation/content/EnumNames.h"
#include "simulation/model/Character.h"
#include "simulation/rules/CharacterRules.h"
#include "simulation/rules/PlayerRules.h"
#include "simulation/scripts/Pilots.h"
#include "simulation/scripts/Robots.h"
#include "simulation/specs/Consts.h"
#include "simulation/specs/ProjectileSpec.h"
#include "simulation/specs/SkillSpec.h"
#include "simulation/specs/SpecPaths.h"

namespace Krothals {

namespace {

template <class E>
std::string EnumName(E value) {
  for (const auto& member : Sim::Content::EnumMembers<E>()) {
    if (member.Value == value) return std::string(member.Name);
  }
  return std::to_string(static_cast<int32_t>(value));
}

simkit::Button Pressed() {
  simkit::Button button;
  button.Update(1, true);
  return button;
}

bool IsLocalPlayer(simkit::Runner& runner, const Sim::Player* player) {
  return player && player->PlayerRef.IsValid() && runner.IsLocalSlot(player->PlayerRef.Slot());
}

simkit::Runner* LiveRunner() {
  simkit::Runner* r = simkit::Runner::Default();
  return r && !r->Stopped() ? r : nullptr;
}

// The whole text before the first "/" as a number; none when it is not one.
std::optional<int32_t> CountBeforeSlash(std::string_view text) {
  const std::string_view head = text.substr(0, text.find('/'));
  int32_t value = 0;
  const auto [end, error] = std::from_chars(head.data(), head.data() + head.size(), value);
  if (error != std::errc() || end != head.data() + head.size() || head.empty()) return std::nullopt;
  return value;
}

}  // namespace

std::string LocalInput::RobotAttackIcon(Sim::RobotType type) {
  return fmt::format("{}{}Attack", kSkillIconPath, EnumName(type));
}
std::string LocalInput::RobotSkillIcon(Sim::RobotType type) {
  return fmt::format("{}{}Skill", kSkillIconPath, EnumName(type));
}
std::string LocalInput::PilotSkillIcon(Sim::PilotType type) {
  return fmt::format("{}{}Skill", kSkillIconPath, EnumName(type));
}

// ---- lifecycle

void LocalInput::Start() {
  for (Thumbstick* stick : {Fire1Thumbstick.Get(), Fire2Thumbstick.Get(), Fire3Thumbstick.Get()}) {
    if (!stick) continue;
    stick->onRelease.Add([self = engine::Ref<LocalInput>(this)](Thumbstick* s, bool isClick) {
      if (self) self->FireThumbstick_OnRelease(s, isClick);
    });
  }
  if (ui::Button* heal = HealKitUseButton.Get()) {
    heal->OnClick.Add([self = engine::Ref<LocalInput>(this)] {
      if (self) self->HealKitButton_OnClick();
    });
  }
  // The controller may have come after this behaviour was enabled.
  if (!controllerSubscription) subscribeController();
}

void LocalInput::OnEnable() {
  if (simkit::Runner* runner = LiveRunner()) subscribe(*runner);
  gameStarted = simkit::Runner::AddGameStartedCallback([self = engine::Ref<LocalInput>(this)](simkit::Runner& r) {
    if (self) self->subscribe(r);
  });
  subscribeController();
}

void LocalInput::OnDisable() {
  unsubscribe();
  if (gameStarted) simkit::Runner::RemoveGameStartedCallback(*gameStarted);
  gameStarted.reset();
  unsubscribeController();
}

void LocalInput::OnDestroy() {
  SceneInstanceBehaviour<LocalInput>::OnDestroy();
  Cleanup();
}

void LocalInput::subscribe(simkit::Runner& runner) {
  unsubscribe();
  pollRunner = &runner;
  pollSubscription = runner.SubscribePollInput([self = engine::Ref<LocalInput>(this)](simkit::InputPoll& poll) {
    if (self) self->OnInput(poll);
  });
}

void LocalInput::unsubscribe() {
  // A runner that was shut down took its subscriptions with it.
  const auto& all = simkit::Runner::All();
  const bool live = std::any_of(all.begin(), all.end(), [&](const auto& r) { return r.get() == pollRunner; });
  if (live && pollSubscription) pollRunner->UnsubscribePollInput(*pollSubscription);
  pollRunner = nullptr;
  pollSubscription.reset();
}

void LocalInput::subscribeController() {
  IngameController* c = IngameController::Instance();
  if (!c || controllerSubscription) return;
  controller = c;
  controllerSubscription = c->OnCurrentReferenceChanged.Add([self = engine::Ref<LocalInput>(this)](simkit::EntityRef e) {
    if (self) self->OnCurrentReferenceChanged(e);
  });
}

void LocalInput::unsubscribeController() {
  if (auto* c = static_cast<IngameController*>(controller.Get()); c && controllerSubscription) {
    c->OnCurrentReferenceChanged.Remove(*controllerSubscription);
  }
  controller.Reset();
  controllerSubscription.reset();
}

Sim::Frame* LocalInput::predictedFrame() const {
  simkit::Runner* r = LiveRunner();
  return r ? &static_cast<Sim::Frame&>(r->PredictedFrame()) : nullptr;
}

// ---- input

LocalInput::ThumbstickState* LocalInput::stateOf(const Thumbstick* stick) {
  for (auto& [ref, state] : thumbstickStates) {
    if (stick && ref.Get() == stick) return &state;
  }
  return nullptr;
}

const LocalInput::ThumbstickState* LocalInput::StateOf(const Thumbstick* stick) const {
  return const_cast<LocalInput*>(this)->stateOf(stick);
}

void LocalInput::FireThumbstick_OnRelease(Thumbstick* stick, bool isClick) {
  ThumbstickState* state = stateOf(stick);
  if (!state) return;
  if (isClick) {
    state->InputState = ThumbstickInputState::Click;
  } else if (stick->Magnitude() > 0) {
    state->InputState = ThumbstickInputState::Release;
    latestFireAngle = stick->Angle;
    latestFireMagnitude = stick->Magnitude();
  }
  // A release inside the dead zone cancels the aim.
}

Sim::Input LocalInput::TakeInput() {
  Sim::Input input{};
  if (const Thumbstick* move = MoveThumbstick.Get(); move && move->Magnitude() > 0) {
    input.MovementVector = FixedPoint::FromFloat(move->Vector.X, move->Vector.Y);
  }
  for (auto& [ref, state] : thumbstickStates) {
    const Thumbstick* stick = ref.Get();
    if (state.InputState == ThumbstickInputState::Click) {
      input.FireState = state.FireState;
      std::tie(input.FireAngle, input.FireMagnitude) = GetAutoAimData(state.FireState);
      input.Fire = Pressed();
      state.InputState = ThumbstickInputState::None;
      break;
    }
    if (state.InputState == ThumbstickInputState::Release) {
      input.FireState = state.FireState;
      input.FireAngle = FixedPoint::FromFloat(latestFireAngle);
      input.FireMagnitude = FixedPoint::FromFloat(latestFireMagnitude);
      input.Fire = Pressed();
      state.InputState = ThumbstickInputState::None;
      break;
    }
    if (stick && stick->Magnitude() > 0) {
      input.FireState = state.FireState;
      input.FireAngle = FixedPoint::FromFloat(stick->Angle);
      input.FireMagnitude = FixedPoint::FromFloat(stick->Magnitude());
      break;
    }
  }
  if (isHealKitButtonClick) {
    input.HealKit = Pressed();
    isHealKitButtonClick = false;
  }
  return input;
}

void LocalInput::OnInput(simkit::InputPoll& poll) {
  const Sim::Input input = TakeInput();
  if (poll.Out) Sim::Input::Write(*poll.Out, input);
  poll.Repeatable = true;
}

std::pair<simkit::FP, simkit::FP> LocalInput::GetAutoAimData(Sim::FireState fireState) const {
  const IngameController* c = IngameController::Instance();
  Sim::Frame* frame = predictedFrame();
  const std::pair<simkit::FP, simkit::FP> none{simkit::FPConst::_0, simkit::FPConst::_1};
  if (!c || !frame) return none;
  const simkit::EntityRef entity = c->CurrentReference();
  const auto* player = frame->TryGet<Sim::Player>(entity);
  const auto* character = frame->TryGet<Sim::Character>(entity);
  const auto* transform = frame->TryGet<simkit::Transform2D>(entity);
  if (!player || !character || !transform) return none;
  const Sim::SkillSpec* spec = nullptr;
  const simkit::FP* cooldown = nullptr;
  Sim::PlayerEventType eventType{};
  Sim::Players::GetSkillData(*player, fireState, spec, cooldown, eventType);
  simkit::FP angle, distance;
  if (spec && (spec->DistanceMin != simkit::FPConst::_0 || spec->DistanceMax != simkit::FPConst::_0) &&
      Sim::Characters::TryGetAutoAimData(*frame, *character, angle, distance)) {
    return {angle, AutoAimMagnitude(*spec, distance)};
  }
  return {transform->Rotation, simkit::FPConst::_1};
}

simkit::FP LocalInput::AutoAimMagnitude(const Sim::SkillSpec& spec, simkit::FP distance) {
  const simkit::FP span = spec.DistanceMax - spec.DistanceMin;
  // FP division truncates toward zero.
  return span > simkit::FPConst::_0 ? (distance - spec.DistanceMin) / span : simkit::FPConst::_1;
}

// ---- binding

void LocalInput::Cleanup() {
  playerEntityRef = simkit::EntityRef{};
  if (engine::GameObject* marker = moveMarker.Get()) InstanceManager::ReturnOrDestroy(marker);
  moveMarker.Reset();
  returnAimingGuide();
  aimingGuideType.reset();
}

void LocalInput::returnAimingGuide() {
  if (AimingGuide* guide = aimingGuide.Get()) InstanceManager::ReturnOrDestroy(&guide->GetGameObject());
  aimingGuide.Reset();
}

void LocalInput::BindAimingGuide(Thumbstick* stick, const Sim::SkillSpec* skillSpec, Sim::FireState fireState,
                                 CooldownSelector cooldownSelector) {
  if (!stick) return;
  ThumbstickState* state = stateOf(stick);
  if (!state) state = &thumbstickStates.emplace_back(stick, ThumbstickState{}).second;
  const bool ranged = skillSpec && (skillSpec->DistanceMax > simkit::FPConst::_0 || skillSpec->DistanceMin > simkit::FPConst::_0);
  stick->Input = ranged ? Thumbstick::InputType::SubStick : Thumbstick::InputType::Button;
  state->FireState = fireState;
  state->SkillSpec = skillSpec;
  state->CooldownSelector = std::move(cooldownSelector);
}

void LocalInput::setIcon(Thumbstick* stick, const std::string& path) {
  InstanceManager* pool = InstanceManager::Instance();
  if (stick && pool) stick->SetSprite(pool->GetResource<engine::Sprite>(path));
}

void LocalInput::OnCurrentReferenceChanged(simkit::EntityRef entity) {
  Cleanup();
  simkit::Runner* runner = LiveRunner();
  Sim::Frame* frame = predictedFrame();
  if (!runner || !frame) return;
  const auto* player = frame->TryGet<Sim::Player>(entity);
  if (!IsLocalPlayer(*runner, player)) return;
  playerEntityRef = entity;
  if (InstanceManager* pool = InstanceManager::Instance(); pool && !moveMarker) pool->GetFromResources(moveMarker, kMoveMarkerPath);

  const Sim::Robots::Base* robot = Sim::Robots::Get(player->RobotType);
  const Sim::Pilots::Base* pilot = Sim::Pilots::Get(player->PilotType);
  BindAimingGuide(Fire1Thumbstick.Get(), robot ? robot->AttackSpec : nullptr, Sim::FireState::RobotAttack,
                  [](const Sim::Player& p) { return p.RobotAttackCooldown; });
  BindAimingGuide(Fire2Thumbstick.Get(), robot ? robot->SkillSpec : nullptr, Sim::FireState::RobotSkill,
                  [](const Sim::Player& p) { return p.RobotSkillCooldown; });
  BindAimingGuide(Fire3Thumbstick.Get(), pilot ? pilot->SkillSpec : nullptr, Sim::FireState::PilotSkill,
                  [](const Sim::Player& p) { return p.PilotSkillCooldown; });

  if (const auto* character = frame->TryGet<Sim::Character>(entity)) {
    setIcon(Fire1Thumbstick.Get(), character->RobotPowerLevel < 1 ? std::string(kSkillIconPath) + "RobotAttack"
                                                                  : RobotAttackIcon(player->RobotType));
    setIcon(Fire2Thumbstick.Get(), RobotSkillIcon(player->RobotType));
    setIcon(Fire3Thumbstick.Get(), character->PilotPowerLevel < 1 ? std::string(kSkillIconPath) + "PilotSkill"
                                                                  : PilotSkillIcon(player->PilotType));
  }
}

// ---- after the frame

void LocalInput::LateUpdate() {
  IngameController* c = IngameController::Instance();
  simkit::Runner* runner = LiveRunner();
  if (!c || !runner) return;
  Sim::Frame& frame = static_cast<Sim::Frame&>(runner->PredictedFrame());
  const simkit::EntityRef entity = c->CurrentReference();
  const auto* player = frame.TryGet<Sim::Player>(entity);
  if (!IsLocalPlayer(*runner, player)) return;
  const auto* character = frame.TryGet<Sim::Character>(entity);

  views::EntityViewUpdater* updater = c->EntityViewUpdater.Get();
  views::EntityView* entityView = updater ? updater->GetView(playerEntityRef) : nullptr;
  engine::GameObject* view = entityView ? &entityView->GetGameObject() : nullptr;

  if (engine::GameObject* marker = moveMarker.Get(); marker && view) {
    const Thumbstick* move = MoveThumbstick.Get();
    const ui::Vector2 v = move ? move->Vector : ui::Vector2{};
    const float reach = move ? move->RawMagnitude * 2 : 0;
    marker->SetPosition(view->Position() + engine::Vector3{v.X * reach, 0, v.Y * reach});
  }

  for (auto& [ref, state] : thumbstickStates) {
    Thumbstick* stick = ref.Get();
    if (!stick) continue;
    if (state.CooldownSelector) stick->SetCooldown(FixedPoint::ToFloat(state.CooldownSelector(*player)));
    if (character) stick->SetIsEnabled(Sim::Characters::IsSkillCastable(frame, *character, state.SkillSpec, state.FireState));
  }

  updateHealKit(*player);

  if (character) {
    updatePowerLevel(PilotPowerLevelFireStickImage.Get(), character->PilotPowerLevel, Fire3Thumbstick.Get(),
                     PilotSkillIcon(player->PilotType));
    updatePowerLevel(RobotPowerLevelFireStickImage.Get(), character->RobotPowerLevel, Fire1Thumbstick.Get(),
                     RobotAttackIcon(player->RobotType));
    // The robot attack needs a robot power item, the pilot skill a pilot power item; the robot
    // skill is always at hand.
    if (Thumbstick* fire1 = Fire1Thumbstick.Get()) fire1->SetHasItem(character->RobotPowerLevel > 0);
    if (Thumbstick* fire3 = Fire3Thumbstick.Get()) fire3->SetHasItem(character->PilotPowerLevel > 0);
  }

  updateAimingGuide(frame, *player, view);
}

void LocalInput::showGradeEffect(engine::GameObject* parent, float scale, std::optional<int32_t> grade) {
  InstanceManager* pool = InstanceManager::Instance();
  if (!parent || !pool) return;
  ButtonGradeEffect* effect = pool->GetFromResources<ButtonGradeEffect>(kGradeEffectPath);
  if (!effect) return;
  engine::GameObject& object = effect->GetGameObject();
  object.SetParent(parent, false);
  object.SetLocalPosition(engine::Vector3{});
  object.SetLocalScale(engine::Vector3{scale, scale, scale});
  if (grade) {
    effect->SetColor(*grade);
  } else {
    effect->SetColor();
  }
  object.SetActive(true);
}

void LocalInput::updateHealKit(const Sim::Player& player) {
  if (ui::Button* button = HealKitUseButton.Get()) button->Interactable = player.HealKitCount > 0;
  if (ui::Image* image = HealKitCooldownImage.Get()) image->SetFillAmount(FixedPoint::ToFloat(player.HealKitTime));
  ui::Text* text = HealKitCountText.Get();
  if (!text) return;
  const int32_t count = player.HealKitCount;
  const std::optional<int32_t> old = CountBeforeSlash(text->Value);
  text->Value = fmt::format("{}/{}", count, Sim::Consts::HealKitMaxCount);
  if (old && *old < count) {
    showGradeEffect(HealKitUseButton ? &HealKitUseButton->GetGameObject() : nullptr, kHealEffectScale, std::nullopt);
  }
}

void LocalInput::updatePowerLevel(ImageWithFrames* frames, int32_t level, Thumbstick* stick, const std::string& icon) {
  if (!frames || frames->Frame() == level) return;
  frames->SetFrame(level);
  if (level < 1) return;
  setIcon(stick, icon);
  showGradeEffect(&frames->GetGameObject(), 1, level);
  InstanceManager* cache = InstanceManager::Instance();
  SoundManager* sound = SoundManager::Instance();
  if (cache && sound) sound->PlayEffect(cache->GetResource<engine::AudioClip>(level == 4 ? kSkillUpDiaSound : kSkillUpSound));
}

void LocalInput::updateAimingGuide(Sim::Frame& frame, const Sim::Player& player, engine::GameObject* view) {
  if (!player.IsAiming) {
    returnAimingGuide();
    return;
  }
  if (!aimingGuide || aimingGuideType != player.AimingGuideType) {
    returnAimingGuide();
    aimingGuideType = player.AimingGuideType;
    const char* path = nullptr;
    switch (player.AimingGuideType) {
      case Sim::AimingGuideType::Line: path = kLineGuidePath; break;
      case Sim::AimingGuideType::Arc: path = kArcGuidePath; break;
      case Sim::AimingGuideType::Curve: path = kCurveGuidePath; break;
    }
    InstanceManager* pool = InstanceManager::Instance();
    if (path && pool) pool->GetFromResources(aimingGuide, path);
  }
  AimingGuide* guide = aimingGuide.Get();
  if (!guide || !view) return;
  const Sim::Input input = Sim::Players::GetInput(frame, player);
  const Sim::SkillSpec* spec = nullptr;
  const simkit::FP* cooldown = nullptr;
  Sim::PlayerEventType eventType{};
  Sim::Players::GetSkillData(player, input.FireState, spec, cooldown, eventType);
  auto* curve = dynamic_cast<CurveAimingGuide*>(guide);
  if (curve && input.FireState != Sim::FireState::None && spec) {
    if (const auto* projectile = simkit::FindAsset<Sim::ProjectileSpec>(frame, Sim::SpecPaths::Projectile(spec->Projectile))) {
      curve->ProjectileType = projectile->Type;
      curve->ProjectileLifetime = FixedPoint::ToFloat(projectile->LifeTime);
      curve->ProjectileSpeed = FixedPoint::ToFloat(projectile->Speed);
    }
  }
  guide->GetGameObject().SetPosition(view->Position());
  guide->SetEnabled(!cooldown || *cooldown <= simkit::FPConst::_0);
  guide->Reposition(frame, -FixedPoint::ToFloat(player.AimingAngle), FixedPoint::ToFloat(player.AimingDistance),
                    FixedPoint::ToFloat(player.AimingGuideSize));
}

}  // namespace Krothals
