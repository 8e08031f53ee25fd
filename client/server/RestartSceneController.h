#pragma once
// The "Restart" scene: the soft restart that rebuilds the client without leaving the process.
// When the scene starts, its routine
//   1. destroys the root with every app-lifetime manager under it (open popups, the pool and
//      cache, the overlay, the scene bridge, ...), then waits a frame
//   2. destroys every top-level object of every loaded scene made from a builder (inactive ones
//      included), except its own object and the objects the platform libraries keep for
//      themselves (kPersistentLibraryObjects), then waits a frame
//   3. runs the start-up hooks again: the root is built anew, the services configured again
//   4. clears the account part of UserData
//   5. loads "Title"
// Everything else that is process-wide (tables, texts, stored settings) stays as it is.
#include <array>
#include <string_view>

#include "platform/engine/Behaviour.h"
#include "platform/engine/Routine.h"

namespace engine {
class Scene;
}

namespace Krothals {

class RestartSceneController final : public engine::Behaviour {
 public:
  static constexpr const char* kSceneName = "Restart";
  static constexpr const char* kTitleScene = "Title";
  // Top-level objects that the sign-in, analytics and mobile-services libraries keep; the local
  // services of this client keep none.
  static constexpr std::array<std::string_view, 0> kPersistentLibraryObjects{};

  static void BuildScene(engine::Scene& scene);

 protected:
  void Start() override;

 private:
  engine::Routine restart();
};

}  // namespace Krothals
