#pragma once
// The scene's screens, one shown at a time. There is no history: going back is a switch.
//
// SetScreen<T>(callback) runs the switch behind the loading overlay (without blocking input):
//   1. Clear(true): every active screen is deactivated, then exited, in list order
//   2. the first listed T is activated
//   3. its OnLoading runs as a routine of its own on the controller, and is waited for
//   4. its OnEnter, then callback(screen)
// Steps 1 to 3 have happened when SetScreen returns. Two switches started in one frame run
// interleaved: the second deactivates and exits the first one's screen before it was entered; that
// screen is still entered (and its callback called) when its loading ends, and the screen named
// last stays active. A switch whose controller is disabled or destroyed, or whose screen is
// destroyed, before the loading ends stops there.
#include <functional>
#include <string>
#include <vector>

#include "SceneInstanceBehaviour.h"
#include "ScreenBase.h"
#include "TransparentLoading.h"
#include "TypeName.h"
#include "platform/engine/Ref.h"
#include "platform/engine/Routine.h"

namespace Krothals {

class UIController : public SceneInstanceBehaviour<UIController> {
 public:
  // Every screen of the scene, in a fixed order (set when the scene is built).
  std::vector<engine::Ref<ScreenBase>> ScreenBases;

  template <class T>
  void SetScreen(std::function<void(T*)> callback = {}) {
    StartRoutine(TransparentLoading::ProcessAsync(false, SetAsync<T>(this, std::move(callback))));
  }

  // The first listed screen that is a T, or none.
  template <class T>
  T* GetScreen() const {
    for (const engine::Ref<ScreenBase>& screen : ScreenBases) {
      if (T* found = dynamic_cast<T*>(screen.Get())) return found;
    }
    return nullptr;
  }

  // Deactivates, then exits, every screen in list order; with onlyEnabled only those whose own
  // active flag is set.
  void Clear(bool onlyEnabled = false);

 private:
  template <class T>
  static engine::Routine SetAsync(engine::Ref<UIController> self, std::function<void(T*)> callback);
  // Starts the screen's OnLoading on this controller; the routine ends early if the screen goes.
  engine::RoutineHandle startLoading(ScreenBase& screen);
  static void logMissingScreen(const std::string& type);
};

template <class T>
engine::Routine UIController::SetAsync(engine::Ref<UIController> self, std::function<void(T*)> callback) {
  if (!self) co_return;
  self->Clear(true);
  engine::Ref<T> screen = self->GetScreen<T>();
  if (!screen) {
    logMissingScreen(TypeName<T>());
    co_return;
  }
  screen->GetGameObject().SetActive(true);
  co_await self->startLoading(*screen);
  // The loading routine also ends when the controller is disabled or destroyed (its scene is
  // unloading): the switch stops there rather than enter a screen that is going.
  if (!self || !self->IsActiveAndEnabled() || !screen) co_return;
  screen->OnEnter();
  if (callback) callback(screen.Get());
}

}  // namespace Krothals
