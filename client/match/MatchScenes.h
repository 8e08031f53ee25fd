#pragma once
// The match scenes' builders: "Game" (the exercise game), "Tutorial" and the map scenes of
// kMapScenes, registered over the empty ones of SetUpClient, and the HUD's templates.
// krothals-client calls SetUpMatch after Krothals::SetUpClient.
namespace engine {
class App;
class Resources;
class Scene;
class SceneManager;
}  // namespace engine

namespace Krothals {

void SetUpMatch(engine::App& app);
void RegisterMatchScenes(engine::SceneManager& scenes);

// What every match scene holds: the offline starter (LocalGameStarter), the HUD's canvas with the
// 3D-UI root, the banner and the minimap, the match controller with the view updater, and the
// match camera (IngameCamera) with the main camera and the listener target.
void BuildMatchScene(engine::Scene& scene);
// "Tutorial": a match scene with the tutorial's guidance over it (TutorialController.cpp).
void BuildTutorialScene(engine::Scene& scene);
// The tutorial's templates and placeholder sprites: the completion popup, the talk icons, the
// arrow and the finger (TutorialController.cpp).
void AddTutorialResources(engine::Resources& resources);

}  // namespace Krothals
