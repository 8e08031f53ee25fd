#include "UIController.h"

#include <fmt/core.h>

#include "platform/engine/GameObject.h"
#include "platform/engine/Log.h"

namespace Krothals {

namespace {

// Runs `body` while `owner` lives: each step first checks the owner, so nothing of the body
// resumes once its screen is destroyed. Inline routines it yields are run the same way.
engine::Routine WhileAlive(engine::Ref<engine::Object> owner, engine::Routine body) {
  while (owner && body.MoveNext()) {
    engine::Yield& yielded = body.Current();
    if (yielded.GetKind() == engine::Yield::Kind::Nested) {
      co_await WhileAlive(owner, yielded.TakeNested());
    } else {
      engine::Yield wait = std::move(yielded);
      co_yield std::move(wait);
    }
  }
}

}  // namespace

void UIController::Clear(bool onlyEnabled) {
  for (size_t i = 0; i < ScreenBases.size(); ++i) {
    ScreenBase* screen = ScreenBases[i].Get();
    if (!screen) continue;
    engine::GameObject& object = screen->GetGameObject();
    if (onlyEnabled && !object.ActiveSelf()) continue;
    object.SetActive(false);
    screen->OnExit();
  }
}

engine::RoutineHandle UIController::startLoading(ScreenBase& screen) {
  return StartRoutine(WhileAlive(engine::Ref<engine::Object>(&screen), screen.OnLoading()));
}

void UIController::logMissingScreen(const std::string& type) {
  engine::Log::Error(fmt::format("UIController has no screen {}", type));
}

}  // namespace Krothals
