#include "TutorialController.h"

#include <algorithm>
#include <array>
#include <memory>
#include <utility>

#include "IngameController.h"
#include "MatchConnection.h"
#include "MatchScenes.h"
#include "TutorialCompletePopup.h"
#include "client/server/JsonStructs.h"
#include "client/server/LanguageManager.h"
#include "client/server/NetworkManager.h"
#include "client/server/UserData.h"
#include "client/shell/PopupManager.h"
#include "client/shell/SceneBridge.h"
#include "platform/engine/App.h"
#include "platform/engine/Log.h"
#include "platform/engine/Resources.h"
#include "platform/engine/Scene.h"
#include "platform/engine/Sprite.h"
#include "platform/render/Renderer.h"
#include "platform/services/Analytics.h"
#include "platform/simkit/Transform2D.h"
#include "platform/ui/Image.h"
#include "platform/ui/RectTransform.h"
#include "platform/views/EventSubscription.h"
#include "simulation/model/NPC.h"

namespace Krothals {

namespace {

constexpr const char* kArrowSpritePath = "Sprites/Tutorial/Arrow";
constexpr const char* kFingerSpritePath = "Sprites/Tutorial/Finger";

std::string Text(std::string_view key) { return LanguageManager::Instance().Get(key); }

// The running default runner's predicted frame, or none.
Sim::Frame* PredictedFrame() {
  simkit::Runner* runner = simkit::Runner::Default();
  if (!runner || runner->Stopped()) return nullptr;
  return &static_cast<Sim::Frame&>(runner->PredictedFrame());
}

using Process = engine::Routine (*)(TutorialController*);

std::optional<Process> ProcessNamed(std::string_view name) {
  if (name == TutorialController::kShieldNPCFindProcess) return &TutorialController::ShieldNPCFindProcess;
  if (name == TutorialController::kDiamondItemFindProcess) return &TutorialController::DiamondItemFindProcess;
  if (name == TutorialController::kTutorialEndProcess) return &TutorialController::TutorialEndProcess;
  return std::nullopt;
}

// Where the arrows stand in the tutorial map (world x, z): the move target, the doors the
// approach steps lead to and the monsters' places. Arrows 5 and 9 are moved onto what they follow.
constexpr std::array<engine::Vector3, TutorialController::kArrowCount> kArrowPoints{{
    {3.5f, 0, -25.85f},   // 0: where the move step ends
    {8.7f, 0, -20.8f},    // 1: the first monster's door
    {17.0f, 0, -11.8f},   // 2: the pilot-power monster
    {9.88f, 0, -7.95f},   // 3: the way on after its power
    {-10.2f, 0, 2.2f},    // 4: the shield monster's door
    {-14.0f, 0, 10.0f},   // 5: the shield monster (followed)
    {-11.65f, 0, 12.5f},  // 6: the way on after the shield
    {4.14f, 0, 28.28f},   // 7: the boss's door
    {13.5f, 0, 36.5f},    // 8: the boss
    {13.5f, 0, 36.5f},    // 9: the diamond (followed)
    {21.7f, 0, 45.85f},   // 10: the way out
}};

}  // namespace

// ---- start-up and the per-frame move hint

void TutorialController::Start() {
  for (const auto& object : DisableObjects) {
    if (engine::GameObject* o = object.Get()) o->SetActive(false);
  }
  if (Krothals::TalkPanel* talk = TalkPanel.Get()) talk->GetGameObject().SetActive(true);
  if (Krothals::BottomTextPanel* bottom = BottomTextPanel.Get()) bottom->GetGameObject().SetActive(true);
  setArrow(0, true);
  if (engine::GameObject* finger = MoveFinger.Get()) finger->SetActive(true);
  setBottomText("Tutorial1");
  services::Analytics::Instance().LogTutorialBegin();

  if (simkit::Runner* runner = simkit::Runner::Default()) subscribe(*runner);
  gameStarted = simkit::Runner::AddGameStartedCallback([self = engine::Ref<TutorialController>(this)](simkit::Runner& r) {
    if (self) self->subscribe(r);
  });
}

void TutorialController::OnDestroy() {
  unsubscribe();
  if (gameStarted) simkit::Runner::RemoveGameStartedCallback(*gameStarted);
  gameStarted.reset();
}

void TutorialController::subscribe(simkit::Runner& runner) {
  // A runner started where an old one lay has a dispatcher of its own: subscribe again.
  unsubscribe();
  subscribedRunner = &runner;
  subscription = views::Subscribe<Sim::EventTutorialStepChangedEvent>(
      runner.Events(), *this, [this](const auto& e) { OnTutorialStepChanged(e); });
}

void TutorialController::unsubscribe() {
  // A runner that was shut down took its dispatcher with it.
  const auto& all = simkit::Runner::All();
  const bool live = std::any_of(all.begin(), all.end(), [&](const auto& r) { return r.get() == subscribedRunner; });
  if (live && subscription) subscribedRunner->Events().Unsubscribe(*subscription);
  subscription.reset();
  subscribedRunner = nullptr;
}

void TutorialController::Update() {
  engine::GameObject* finger = MoveFinger.Get();
  if (!finger || !finger->ActiveSelf()) return;
  IngameController* controller = IngameController::Instance();
  Sim::Frame* frame = PredictedFrame();
  if (!controller || !frame) return;
  const auto* transform = frame->TryGet<simkit::Transform2D>(controller->CurrentReference());
  if (transform && simkit::FPVector2::Distance(transform->Position, kStartPoint) > kMoveFingerDistance) {
    finger->SetActive(false);
  }
}

// ---- the steps

void TutorialController::setArrow(int32_t index, bool shown) {
  if (index < 0 || static_cast<size_t>(index) >= Arrows.size()) return;
  if (engine::GameObject* arrow = Arrows[static_cast<size_t>(index)].Get()) arrow->SetActive(shown);
}

void TutorialController::pointArrow(int32_t index, const engine::GameObject& target) {
  if (index < 0 || static_cast<size_t>(index) >= Arrows.size()) return;
  engine::GameObject* arrow = Arrows[static_cast<size_t>(index)].Get();
  if (!arrow) return;
  arrow->SetPosition(target.Position());
  arrow->SetActive(true);
}

void TutorialController::setBottomText(std::string_view key) {
  if (Krothals::BottomTextPanel* bottom = BottomTextPanel.Get()) bottom->SetText(key.empty() ? std::string() : Text(key));
}

void TutorialController::OnTutorialStepChanged(const Sim::EventTutorialStepChangedEvent& e) {
  using Step = Sim::TutorialStep;
  auto talk = [this](Sim::NPCType type, std::string_view key) {
    if (Krothals::TalkPanel* panel = TalkPanel.Get()) panel->SetTalk(type, Text(key));
  };
  auto show = [](const engine::Ref<engine::GameObject>& object, bool shown) {
    if (engine::GameObject* o = object.Get()) o->SetActive(shown);
  };
  switch (e.Step) {
    case Step::RobotPowerItemPick:
      setBottomText("Tutorial2");
      show(MoveFinger, false);
      break;
    case Step::Attack:
      setBottomText("Tutorial4");
      setArrow(0, false);
      show(AttackFinger, true);
      break;
    case Step::NPCDoorApproch_1:
      setBottomText({});
      setArrow(1, true);
      show(AttackFinger, false);
      break;
    case Step::NPCTalk_1:
      talk(Sim::NPCType::PilotPowerNPC, "Tutorial3");
      setArrow(1, false);
      setArrow(2, true);
      break;
    case Step::NPCBattle_1:
      setBottomText("Tutorial4_1");
      break;
    case Step::PilotPowerItemPick:
      setBottomText("Tutorial5");
      setArrow(2, false);
      setArrow(3, true);
      break;
    case Step::NPCDoorApproch_2:
      setBottomText({});
      setArrow(3, false);
      setArrow(4, true);
      break;
    case Step::NPCTalk_2:
      talk(Sim::NPCType::ShieldNPC, "Tutorial6");
      setArrow(4, false);
      StartProcess(kShieldNPCFindProcess);
      break;
    case Step::NPCBattle_2:
      setBottomText("Tutorial7");
      break;
    case Step::ShieldItemPick:
      setBottomText("Tutorial8");
      setArrow(5, false);
      setArrow(6, true);
      StopProcess(kShieldNPCFindProcess);
      break;
    case Step::NPCDoorApproch_3:
      setBottomText({});
      setArrow(6, false);
      setArrow(7, true);
      break;
    case Step::NPCTalk_3:
      talk(Sim::NPCType::BossNPC, "Tutorial9");
      setArrow(7, false);
      setArrow(8, true);
      break;
    case Step::NPCBattle_3:
      setBottomText("Tutorial10");
      setArrow(8, false);
      break;
    case Step::DiamondItemPick:
      setBottomText("Tutorial11");
      StartProcess(kDiamondItemFindProcess);
      break;
    case Step::EndDoorApproch:
      setBottomText("Tutorial12");
      setArrow(9, false);
      setArrow(10, true);
      StopProcess(kDiamondItemFindProcess);
      break;
    case Step::End:
      setBottomText("Tutorial13");
      StartProcess(kTutorialEndProcess);
      break;
    default:
      break;
  }
}

// ---- routines by name

void TutorialController::StartProcess(std::string_view name) {
  const std::optional<Process> process = ProcessNamed(name);
  if (!process || IsProcessRunning(name)) return;
  engine::RoutineHandle handle = StartRoutine((*process)(this));
  processes.insert_or_assign(std::string(name), std::move(handle));
}

void TutorialController::StopProcess(std::string_view name) {
  auto it = processes.find(name);
  if (it == processes.end()) return;
  StopRoutine(it->second);
  processes.erase(it);
}

bool TutorialController::IsProcessRunning(std::string_view name) const {
  auto it = processes.find(name);
  return it != processes.end() && it->second.IsRunning();
}

// ---- the finders

void TutorialController::findShieldNPC() {
  if (!shieldNPC) {
    IngameController* controller = IngameController::Instance();
    views::EntityViewUpdater* updater = controller ? controller->EntityViewUpdater.Get() : nullptr;
    Sim::Frame* frame = PredictedFrame();
    if (!updater || !frame) return;
    frame->ForEach<Sim::NPC>([&](simkit::EntityRef entity, Sim::NPC& npc) {
      if (npc.Type != Sim::NPCType::ShieldNPC) return;
      if (views::EntityView* view = updater->GetView(entity)) shieldNPC = &view->GetGameObject();
    });
  }
  if (engine::GameObject* target = shieldNPC.Get()) pointArrow(5, *target);
}

void TutorialController::findDiamondItem() {
  if (!diamondItem) diamondItem = GetApp().FindObject(kItemObjectName);
  if (engine::GameObject* target = diamondItem.Get()) pointArrow(9, *target);
}

engine::Routine TutorialController::ShieldNPCFindProcess(TutorialController* controller) {
  engine::Ref<TutorialController> self(controller);
  while (self) {
    self->findShieldNPC();
    // Every second frame.
    co_await engine::WaitNextFrame();
    co_await engine::WaitNextFrame();
  }
}

engine::Routine TutorialController::DiamondItemFindProcess(TutorialController* controller) {
  engine::Ref<TutorialController> self(controller);
  while (self) {
    self->findDiamondItem();
    co_await engine::WaitNextFrame();
    co_await engine::WaitNextFrame();
  }
}

// ---- the end

engine::Routine TutorialController::TutorialEndProcess(TutorialController*) {
  while (true) {
    NetworkManager* network = NetworkManager::Instance();
    if (!network) {
      engine::Log::Error("TutorialController: no request queue for /tutorialComplete");
      co_return;
    }
    JsonStructs::RequestTutorialComplete request;
    request.selected_robot = UserData::SelectedRobotIndex;
    auto handler = network->Request<JsonStructs::RequestTutorialComplete, JsonStructs::ResponseItem>(request);
    co_await handler;
    const JsonStructs::Result result = handler->Result();
    // Only a successful answer grants its items.
    if (result == JsonStructs::Result::Success && handler->Response() && !handler->Response()->items.empty()) {
      UserData::ReceiveItem(handler->Response()->items, 0);
    }
    co_await engine::WaitSeconds(1);
    if (result == JsonStructs::Result::Success) break;
    // A refusal the player can do something about: the error box, whose button sends it again.
    PopupManager* popups = PopupManager::Instance();
    if (!popups) co_return;
    co_await popups->ShowCommonPopupAsync(Text("TextErrorTitle1"), Text("TextTutorialCompleteFail"), Text("ButtonRetry"));
  }

  services::Analytics::Instance().LogTutorialComplete();
  if (PopupManager* popups = PopupManager::Instance()) co_await popups->ShowPopupAsync<TutorialCompletePopup>(true);
  leaveTutorial();
}

void TutorialController::leaveTutorial() {
  simkit::Runner* runner = simkit::Runner::Default();
  if (runner && runner->NetworkClient()) {
    MatchConnection* connection = MatchConnection::Instance();
    if (rooms::Client* client = connection ? connection->RealtimeClient() : nullptr) client->Disconnect();
  }
  simkit::Runner::ShutdownAll();
  SceneBridge::ChangeScene(SceneBridge::kLobbyScene);
}

// ---- the scene's part

TutorialController* TutorialController::Build(engine::Scene& scene) {
  engine::App& app = *engine::App::Current();
  engine::GameObject* canvas = nullptr;
  for (engine::GameObject* root : scene.RootObjects()) {
    if (root->Name() == "IngameCanvas") canvas = root;
  }
  if (!canvas) {
    engine::Log::Error("The tutorial scene has no HUD canvas");
    return nullptr;
  }
  Krothals::TalkPanel* talk = TalkPanel::Build(*canvas);
  Krothals::BottomTextPanel* bottom = BottomTextPanel::Build(*canvas);
  talk->GetGameObject().SetActive(false);
  bottom->GetGameObject().SetActive(false);

  const auto finger = [&](const char* name, ui::Vector2 anchor, ui::Vector2 at) {
    engine::GameObject* object = app.CreateObject(name, canvas);
    auto* rect = object->AddComponent<ui::RectTransform>();
    rect->AnchorMin = anchor;
    rect->AnchorMax = anchor;
    rect->AnchoredPosition = at;
    rect->SizeDelta = {120, 120};
    auto* image = object->AddComponent<ui::Image>();
    image->SetSprite(app.Resources().Load<engine::Sprite>(kFingerSpritePath));
    image->RaycastTarget = false;  // the stick under it takes the touch
    object->SetActive(false);
    return object;
  };
  engine::GameObject* moveFinger = finger("MoveFinger", {0, 0}, {300, 250});
  engine::GameObject* attackFinger = finger("AttackFinger", {1, 0}, {-300, 250});

  engine::GameObject* arrows = app.CreateObject("TutorialArrows");
  auto* self = app.CreateObject("TutorialController")->AddComponent<TutorialController>();
  for (int32_t i = 0; i < kArrowCount; ++i) {
    engine::GameObject* arrow = app.CreateObject("Arrow" + std::to_string(i), arrows);
    arrow->SetPosition(kArrowPoints[static_cast<size_t>(i)]);
    arrow->AddComponent<render::SpriteRenderer>()->Sprite = app.Resources().Load<engine::Sprite>(kArrowSpritePath);
    arrow->SetActive(false);
    self->Arrows.emplace_back(arrow);
  }
  self->TalkPanel = talk;
  self->BottomTextPanel = bottom;
  self->MoveFinger = moveFinger;
  self->AttackFinger = attackFinger;
  // The tutorial's map is small and has no danger zone: no minimap.
  if (engine::GameObject* miniMap = canvas->FindInDescendants("MiniMap")) self->DisableObjects.emplace_back(miniMap);
  return self;
}

void BuildTutorialScene(engine::Scene& scene) {
  BuildMatchScene(scene);
  TutorialController::Build(scene);
}

void AddTutorialResources(engine::Resources& resources) {
  resources.AddTemplate(TutorialCompletePopup::TemplatePath.Path, TutorialCompletePopup::BuildTemplate);
  const auto sprite = [&resources](const char* path, int32_t width, int32_t height) {
    resources.AddLoader(path, [width, height] { return std::make_shared<engine::Sprite>(width, height); });
  };
  sprite(TalkPanel::kNormalNPCSpritePath, 180, 180);
  sprite(TalkPanel::kBossNPCSpritePath, 180, 180);
  sprite(kArrowSpritePath, 64, 64);
  sprite(kFingerSpritePath, 120, 120);
}

}  // namespace Krothals
