#pragma once
// The match scenes' builders: "Game" (the exercise game), "Tutorial" and the map scenes of
// kMapScenes, registered over the empty ones of SetUpClient. krothals-client calls SetUpMatch
// after Krothals::SetUpClient.
namespace engine {
class App;
class Scene;
class SceneManager;
}  // namespace engine

namespace Krothals {

void SetUpMatch(engine::App& app);
void RegisterMatchScenes(engine::SceneManager& scenes);

// What every match scene holds: the offline starter (LocalGameStarter).
void BuildMatchScene(engine::Scene& scene);

}  // namespace Krothals
