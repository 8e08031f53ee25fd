#include "EventsListener.h"

#include <array>
#include <numbers>
#include <type_traits>

#include "AlertMessage.h"
#include "Character.h"
#include "FixedPoint.h"
#include "FollowTarget.h"
#include "IngameController.h"
#include "client/server/LanguageManager.h"
#include "client/server/TextFormat.h"
#include "client/shell/AutoDestroyWithLifetime.h"
#include "client/shell/AutoDestroyWithLifetimeInvoke.h"
#include "client/shell/InstanceManager.h"
#include "client/shell/SoundManager.h"
#include "platform/engine/AudioClip.h"
#include "platform/views/EntityViewUpdater.h"
#include "platform/views/EventSubscription.h"
#include "simulation/model/Player.h"

namespace Krothals {

namespace {

using Type = Sim::EffectType;
using How = EventsListener::Attachment;

constexpr std::array<EventsListener::EffectEntry, 15> kEffects{{
    {Type::SharpshooterAttackHit, "hit_Sml_effect", How::Placed, {0, 0.1f, 0}, {}},
    {Type::GuardianAttackHit, "hit_blunt_effect", How::Placed, {0, 1, 1}, {}},
    {Type::CannoneerAttackExplosion, "explosionShockwave_effect", How::Placed, {0, 0.1f, 0}, {}},
    {Type::StarExplosion, "explosionShockwave_02_effect", How::Placed, {0, 0.1f, 0}, {}},
    {Type::BomberSkillExplosion, "explosionShockwave_effect", How::Placed, {0, 0.1f, 0}, {}},
    {Type::MedusaPassiveSkill, "cobra_effect", How::Following, {0, 0, 0}, {0, 180, 0}},
    {Type::Poison, "poison_effect", How::Parented, {}, {}},
    {Type::Slow, "slow_effect", How::Parented, {}, {}},
    {Type::PowerCrown, "fireCrown_effect", How::Following, {0, 6, 0}, {0, 0, 0}},
    {Type::VampireSkillHit, "tooth_01_effect", How::Placed, {0, 0, 0}, {}},
    {Type::Slash, "hit_slash_effect", How::Placed, {0, 1.75f, 0}, {}},
    {Type::SuccubusSkillHit, "hit_heart_effect", How::Placed, {0, 0, 0}, {}},
    {Type::SuccubusBuff, "heart_buff_effect", How::Parented, {}, {}},
    {Type::MarineSkillHit, "MarineSkillHit", How::Placed, {0, 0, 0}, {}},
    {Type::SniperAttackHit, "hit_pierce_effect", How::Placed, {0, 0.1f, 0}, {}},
}};

template <class T>
T* GetOrAdd(engine::GameObject& object) {
  T* found = object.GetComponent<T>();
  return found ? found : object.AddComponent<T>();
}

// What a pooled effect's template gave it of a lifetime component, kept the first time an event
// sets the lifetime: the copy comes back from the pool with the event's lifetime in it.
template <class LifetimeT>
class TemplateLifetime : public engine::Behaviour {
 public:
  bool FromTemplate = false;
  float Seconds = 0;
};

// An event's Time above 0 is the effect's lifetime; Time 0 gives a copy that an earlier event
// changed its template's own lifetime back, or none when the template has none.
template <class LifetimeT>
void SetEventLifetime(engine::GameObject& effect, float time) {
  LifetimeT* lifetime = effect.GetComponent<LifetimeT>();
  auto* own = effect.GetComponent<TemplateLifetime<LifetimeT>>();
  if (time > 0) {
    if (!own) {
      own = effect.AddComponent<TemplateLifetime<LifetimeT>>();
      own->FromTemplate = lifetime != nullptr;
      own->Seconds = lifetime ? lifetime->Lifetime : 0;
    }
    if (!lifetime) lifetime = effect.AddComponent<LifetimeT>();
    if constexpr (std::is_same_v<LifetimeT, AutoDestroyWithLifetimeInvoke>)
      lifetime->SetLifeTime(time);
    else
      lifetime->Lifetime = time;
  } else if (own && lifetime) {
    if (own->FromTemplate)
      lifetime->Lifetime = own->Seconds;
    else
      engine::Destroy(lifetime);  // its pending give-back goes with it
  }
}

void PlayEffectSound(const char* path) {
  InstanceManager* cache = InstanceManager::Instance();
  SoundManager* sound = SoundManager::Instance();
  if (cache && sound) sound->PlayEffect(cache->GetResource<engine::AudioClip>(path));
}

}  // namespace

std::span<const EventsListener::EffectEntry> EventsListener::EffectTable() { return kEffects; }

const EventsListener::EffectEntry* EventsListener::FindEffect(Sim::EffectType type) {
  for (const EffectEntry& entry : kEffects) {
    if (entry.Type == type) return &entry;
  }
  return nullptr;
}

std::optional<EventsListener::AlertText> EventsListener::AlertTextOf(Sim::AlertType type) {
  switch (type) {
    case Sim::AlertType::DropShield: return AlertText{"Alert_ShieldDrop", false};
    case Sim::AlertType::DropRobotPower: return AlertText{"Alert_RobotPowerDrop", false};
    case Sim::AlertType::PickShield: return AlertText{"Alert_ShieldGet", true};
    case Sim::AlertType::PickRobotPower: return AlertText{"Alert_RobotPowerGet", true};
    case Sim::AlertType::PickPilotPower: return AlertText{"Alert_PilotPowerGet", true};
    case Sim::AlertType::MultiKill: return AlertText{"Alert_MultiKills", true};
    case Sim::AlertType::DropPilotPower:
    case Sim::AlertType::Showdown: break;
  }
  return std::nullopt;
}

std::string EventsListener::PlayerName(const Sim::Frame& frame, simkit::EntityRef entity) {
  const auto* player = entity.IsNone() ? nullptr : frame.TryGet<Sim::Player>(entity);
  if (!player) return {};
  if (player->BotData.IsBot) {
    const auto& names = frame.RuntimeConfig().AIName;
    const int32_t index = player->BotData.BotIndex;
    if (index < 0 || static_cast<size_t>(index) >= names.size()) return {};
    return names[static_cast<size_t>(index)].value_or("");
  }
  auto record = frame.GetPlayerData(player->PlayerRef);
  return record ? record->Name.value_or("") : std::string();
}

void EventsListener::Start() {
  subscriptions.Start([this](simkit::EventDispatcher& events) {
    using views::Delivery;
    return std::vector<simkit::EventDispatcher::SubscriptionId>{
        views::Subscribe<Sim::EventAlertEvent>(
            events, *this, [this](const auto& e) { OnAlertEvent(e); }, Delivery::Always),
        views::Subscribe<Sim::EventEffectEvent>(
            events, *this, [this](const auto& e) { OnEffectEvent(e); }, Delivery::Always),
    };
  });
}

void EventsListener::OnDestroy() { subscriptions.Stop(); }

Sim::Frame* EventsListener::predictedFrame() const {
  simkit::Runner* runner = subscriptions.Runner();
  if (!runner || runner->Stopped()) return nullptr;
  return &static_cast<Sim::Frame&>(runner->PredictedFrame());
}

void EventsListener::OnAlertEvent(const Sim::EventAlertEvent& e) {
  AlertMessage* alert = AlertMessage::Instance();
  if (e.AlertType == Sim::AlertType::Showdown) {
    if (alert) {
      if (engine::GameObject* showdown = alert->Showdown.Get()) showdown->SetActive(true);
    }
    PlayEffectSound(ShowdownSoundPath);
    return;
  }
  const std::optional<AlertText> text = AlertTextOf(e.AlertType);
  if (!text || !alert) return;
  const std::string format = LanguageManager::Instance().Get(text->Key);
  if (!text->WithName) {
    alert->ShowAlert(format);
    return;
  }
  const Sim::Frame* frame = predictedFrame();
  const std::string name = frame ? PlayerName(*frame, e.EntityRef) : std::string();
  alert->ShowAlert(FormatText(format, {name}));
}

void EventsListener::OnEffectEvent(const Sim::EventEffectEvent& e) {
  const EffectEntry* entry = FindEffect(e.EffectType);
  InstanceManager* pool = InstanceManager::Instance();
  if (!entry || !pool) return;
  IngameController* controller = IngameController::Instance();

  if (e.EffectType == Sim::EffectType::PowerCrown && controller && !e.EntityRef.IsNone() &&
      e.EntityRef == controller->CurrentReference()) {
    if (engine::GameObject* music = pool->GetFromResources(PowerCrownMusicPath)) music->SetActive(true);
  }

  engine::GameObject* effect = pool->GetFromResources(std::string(EffectFolder) + entry->Name);
  if (!effect) return;
  const float time = FixedPoint::ToFloat(e.Time);

  if (entry->How == Attachment::Placed) {
    // Placed and given its lifetime before it is enabled again: the lifetime counts from OnEnable.
    effect->SetActive(false);
    const engine::Vector3 position{FixedPoint::ToFloat(e.Position.X), 0, FixedPoint::ToFloat(e.Position.Y)};
    effect->SetPosition(position + entry->Offset);
    const float degrees = FixedPoint::ToFloat(e.Angle) * 180.0f / std::numbers::pi_v<float>;
    effect->SetLocalEulerAngles({0, -degrees, 0});
    SetEventLifetime<AutoDestroyWithLifetime>(*effect, time);
    effect->SetActive(true);
    return;
  }

  views::EntityViewUpdater* updater = controller ? controller->EntityViewUpdater.Get() : nullptr;
  views::EntityView* view = updater ? updater->GetView(e.EntityRef) : nullptr;
  Character* character = view ? view->GetComponent<Character>() : nullptr;
  engine::GameObject* prefabRoot = character ? character->PrefabRoot.Get() : nullptr;
  if (!character || (entry->How == Attachment::Parented && !prefabRoot)) {
    pool->Return(effect);
    return;
  }
  effect->SetActive(false);
  SetEventLifetime<AutoDestroyWithLifetimeInvoke>(*effect, time);
  if (entry->How == Attachment::Following) {
    effect->SetLocalEulerAngles(entry->Rotation);
    effect->SetActive(true);
    GetOrAdd<FollowTarget>(*effect)->Initialize(&view->GetGameObject(), entry->Offset);
    character->AddFollowObject(effect);
  } else {
    effect->SetParent(prefabRoot, false);
    effect->SetActive(true);
  }
}

}  // namespace Krothals
