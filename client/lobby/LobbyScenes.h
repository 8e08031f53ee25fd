#pragma once
// The lobby scene's builder, registered over the empty one of SetUpClient: a canvas with the
// scene's UIController and its screens (the home screen shown, the match screen behind it).
// krothals-client calls SetUpLobby after SetUpMatch.
namespace engine {
class App;
class Scene;
}  // namespace engine

namespace Krothals {

void SetUpLobby(engine::App& app);
void BuildLobbyScene(engine::Scene& scene);

}  // namespace Krothals
