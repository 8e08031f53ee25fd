#pragma once
// The client's start: the system templates, the start-up hooks, the scenes and the text lookup of
// the shell. The caller then loads kIntroScene, the first scene of the build.
//
//   Krothals::SetUpClient(app);
//   app.Scenes().LoadScene(Krothals::kIntroScene);
#include <array>

namespace engine {
class App;
class SceneManager;
}  // namespace engine

namespace Krothals {

inline constexpr const char* kIntroScene = "Intro";
// The match map scenes, named by the room.
inline constexpr std::array<const char*, 1> kMapScenes{"Map1"};

// Registers the templates, hooks and scenes and points the shell's texts at the language table.
void SetUpClient(engine::App& app);
// The scenes alone: the intro (CISceneController), "Title", "SceneBridge", "Lobby", "Loading",
// "Game", "Restart", "Opening", "Tutorial" and the map scenes. Scenes whose controllers come with
// later work are empty.
void RegisterClientScenes(engine::SceneManager& scenes);

}  // namespace Krothals
