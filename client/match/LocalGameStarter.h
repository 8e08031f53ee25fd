#pragma once
// Starts a match on this device alone, without the rooms cloud, from the match scenes: the
// scripted tutorial in a scene whose name holds "Tutorial", and the exercise game that stands in
// for an online match when no connection came about in time (UserData::IsExcerciseGame). Both run
// locally under the runner id "EXCERCISE_GAME"; the online start ignores such runs, and this
// component acts only for the run it started, so both can sit in one scene.
#include <optional>

#include "platform/engine/Behaviour.h"
#include "platform/engine/Random.h"
#include "platform/simkit/AssetDB.h"
#include "platform/simkit/Runner.h"
#include "simulation/model/RuntimeConfig.h"
#include "simulation/model/RuntimePlayer.h"

namespace Krothals {

class LocalGameStarter final : public engine::Behaviour {
 public:
  static constexpr const char* kRunnerId = "EXCERCISE_GAME";
  static constexpr int32_t kExerciseBots = 6;
  // The exercise game's start point: each coordinate a whole number in [-50, 50).
  static constexpr int32_t kStartMin = -50;
  static constexpr int32_t kStartMax = 50;

  bool IsTutorial() const { return isTutorial; }
  // The run this component started, while it runs.
  simkit::Runner* StartedRunner() const;

  void GameStart_TutorialMode();
  void GameStart_SoloMode();

  // The set-up records, drawn from `random` (the engine's general random source in the game).
  static Sim::RuntimeConfig TutorialConfig(engine::Random& random);
  // Fewer bots when the map has fewer spawn points or the name table fewer rows.
  static Sim::RuntimeConfig ExerciseConfig(engine::Random& random, const simkit::AssetDB* assets);
  static Sim::RuntimePlayer LocalPlayer(bool tutorial, engine::Random& random);

 protected:
  void OnEnable() override;
  void OnDisable() override;
  void Start() override;

 private:
  void startRun(Sim::RuntimeConfig config);
  void onGameStarted(simkit::Runner& runner);

  bool isTutorial = false;
  std::optional<simkit::Runner::CallbackId> callbackId;
  bool startingNow = false;  // this component's StartGame call is running
  const simkit::Runner* started = nullptr;
};

}  // namespace Krothals
