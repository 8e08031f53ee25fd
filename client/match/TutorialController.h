#pragma once
// Guidance on screen through the scripted tutorial match. The simulation moves the tutorial on
// step by step and says so with EventTutorialStepChangedEvent (verified ticks only); for each new
// step the controller sets the instruction line at the bottom, a monster's talk, the arrows that
// lead from place to place and the finger hints for moving and attacking. Two finder routines,
// started and stopped by name, lead arrow 5 to the shield monster and arrow 9 to the diamond
// once their views exist. At the last step it reports the tutorial done ("/tutorialComplete"),
// applies the reward, shows the completion popup and takes the player to the lobby.
//
// A positive non-zero answer to "/tutorialComplete" shows the error box with a retry that sends
// the request again; the reward is applied only from a result-0 answer. Negative results and
// failures after sending take the request queue's fatal path (the restart), so it is never
// granted twice.
#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "BottomTextPanel.h"
#include "TalkPanel.h"
#include "platform/engine/Behaviour.h"
#include "platform/engine/GameObject.h"
#include "platform/engine/Ref.h"
#include "platform/engine/Routine.h"
#include "platform/engine/RoutineHandle.h"
#include "platform/simkit/EventDispatcher.h"
#include "platform/simkit/FPVector2.h"
#include "platform/simkit/Runner.h"
#include "simulation/model/Events.h"

namespace engine {
class Scene;
}

namespace Krothals {

class TutorialController : public engine::Behaviour {
 public:
  static constexpr int32_t kArrowCount = 11;
  // Where the tutorial puts the player, and how far (3.0) it goes before the move hint goes.
  static constexpr simkit::FPVector2 kStartPoint{simkit::FP::FromInt(-10), simkit::FP::FromInt(-40)};
  static constexpr simkit::FP kMoveFingerDistance = simkit::FP::FromRaw(196608);
  // The scene object name of an item's view, which the diamond arrow looks for.
  static constexpr std::string_view kItemObjectName = "Item(Clone)";

  static constexpr std::string_view kShieldNPCFindProcess = "ShieldNPCFindProcess";
  static constexpr std::string_view kDiamondItemFindProcess = "DiamondItemFindProcess";
  static constexpr std::string_view kTutorialEndProcess = "TutorialEndProcess";

  // Authored.
  std::vector<engine::Ref<engine::GameObject>> DisableObjects;
  engine::Ref<Krothals::TalkPanel> TalkPanel;
  engine::Ref<Krothals::BottomTextPanel> BottomTextPanel;
  std::vector<engine::Ref<engine::GameObject>> Arrows;
  engine::Ref<engine::GameObject> MoveFinger;
  engine::Ref<engine::GameObject> AttackFinger;

  // The step handler. Step 0 and values outside 1 to 16 change nothing.
  void OnTutorialStepChanged(const Sim::EventTutorialStepChangedEvent& e);

  // The routines, each on `controller`; started by name (StartProcess).
  static engine::Routine TutorialEndProcess(TutorialController* controller);
  static engine::Routine ShieldNPCFindProcess(TutorialController* controller);
  static engine::Routine DiamondItemFindProcess(TutorialController* controller);

  // Starts the routine of that name on this controller unless it runs already; an unknown name
  // does nothing.
  void StartProcess(std::string_view name);
  // Stops the routine of that name when it runs.
  void StopProcess(std::string_view name);
  bool IsProcessRunning(std::string_view name) const;

  // What arrows 5 and 9 follow, once found.
  engine::GameObject* ShieldNPC() const { return shieldNPC.Get(); }
  engine::GameObject* DiamondItem() const { return diamondItem.Get(); }

  // What the "Tutorial" scene adds to a match scene: the controller with its talk panel, bottom
  // line and finger hints on the HUD's canvas, and the arrows in the world.
  static TutorialController* Build(engine::Scene& scene);

 protected:
  void Start() override;
  void Update() override;
  void OnDestroy() override;

 private:
  void subscribe(simkit::Runner& runner);
  void unsubscribe();
  void setArrow(int32_t index, bool shown);
  // Arrow `index` moved onto `target` and shown.
  void pointArrow(int32_t index, const engine::GameObject& target);
  void setBottomText(std::string_view key);
  void findShieldNPC();
  void findDiamondItem();
  static void leaveTutorial();

  engine::Ref<engine::GameObject> shieldNPC;
  engine::Ref<engine::GameObject> diamondItem;
  std::map<std::string, engine::RoutineHandle, std::less<>> processes;
  simkit::Runner* subscribedRunner = nullptr;
  std::optional<simkit::EventDispatcher::SubscriptionId> subscription;
  std::optional<simkit::Runner::CallbackId> gameStarted;
};

}  // namespace Krothals
