#include "TransparentLoading.h"

#include <fmt/core.h>

#include <exception>
#include <optional>
#include <utility>
#include <vector>

#include "platform/engine/App.h"
#include "platform/engine/Log.h"
#include "platform/engine/Quaternion.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/Image.h"

namespace Krothals {

namespace {

std::string Describe(const std::exception_ptr& error) {
  try {
    std::rethrow_exception(error);
  } catch (const std::exception& e) {
    return e.what();
  } catch (...) {
    return "unknown exception";
  }
}

void LogFailure(const std::exception_ptr& error) {
  engine::Log::Error(fmt::format("A routine under the loading overlay failed: {}", Describe(error)));
}

// A wait object that is not an engine operation (a request handle, a custom wait) runs as a
// nested level: polled now and then once a frame.
engine::Routine PollNested(std::shared_ptr<engine::WaitObject> wait) {
  while (wait->KeepWaiting()) co_await engine::WaitNextFrame();
}

engine::Routine ShowThenWait(std::shared_ptr<engine::AsyncOperation> operation, std::string text) {
  if (!text.empty()) co_yield text;
  co_yield operation;
}

}  // namespace

std::shared_ptr<TransparentLoading::Handler> TransparentLoading::Process(bool blockInput, engine::Routine process) {
  auto handler = std::make_shared<Handler>();
  if (TransparentLoading* self = Instance()) {
    self->wakeUp();
    self->StartRoutine(self->run(handler, blockInput, std::move(process)));
  }
  return handler;
}

std::shared_ptr<TransparentLoading::Handler> TransparentLoading::Process(
    bool blockInput, std::shared_ptr<engine::AsyncOperation> operation, std::string text) {
  return Process(blockInput, ShowThenWait(std::move(operation), std::move(text)));
}

engine::Routine TransparentLoading::ProcessAsync(bool blockInput, engine::Routine process) {
  TransparentLoading* self = Instance();
  if (!self) co_return;
  self->wakeUp();
  engine::RoutineHandle running = self->StartRoutine(self->run(nullptr, blockInput, std::move(process)));
  co_await running;
}

engine::Routine TransparentLoading::ProcessAsync(bool blockInput, std::shared_ptr<engine::AsyncOperation> operation,
                                                 std::string text) {
  co_await ProcessAsync(blockInput, ShowThenWait(std::move(operation), std::move(text)));
}

bool TransparentLoading::Handler::KeepWaiting() {
  // Without an App no frame passes: nothing to wait for.
  engine::App* app = engine::App::Current();
  if (!app) return false;
  const int64_t now = app->Time().FrameCount();
  if (!waiting_) {
    waiting_ = true;
    begun_ = now;
    return true;
  }
  if (now == begun_) return true;
  waiting_ = false;
  return false;
}

void TransparentLoading::wakeUp() {
  if (runningLoadings == 0) GetGameObject().SetActive(true);
}

engine::Routine TransparentLoading::run(std::shared_ptr<Handler> handler, bool blockInput, engine::Routine process) {
  // Takes back what this routine counted, however it ends: finished, cancelled, failed, or
  // stopped with the overlay (its frame is then freed while suspended, this guard included).
  struct Counted {
    TransparentLoading* Self;
    bool Blocking;
    int32_t Levels = 0;
    ~Counted() {
      for (; Levels > 0; --Levels) Self->leaveLevel();
      if (Blocking) Self->unblock();
    }
  };
  struct Level {
    engine::Routine Body;
    std::optional<std::string> Shown;  // the last text this level showed
  };
  Counted counted{this, blockInput};
  // Declared after the guard, so abandoned routines are freed before the counts go down.
  std::vector<Level> levels;
  const auto canceled = [&handler] { return handler && handler->IsCanceled; };

  enterLevel();
  ++counted.Levels;
  if (blockInput) block();
  levels.push_back(Level{std::move(process), std::nullopt});

  while (!levels.empty()) {
    bool suspended = false;
    std::exception_ptr failure;
    try {
      suspended = levels.back().Body.MoveNext();
    } catch (...) {
      failure = std::current_exception();
    }
    if (failure) {
      LogFailure(failure);
      break;
    }
    if (!suspended) {
      levels.pop_back();
      leaveLevel();
      --counted.Levels;
      if (levels.empty()) break;
      if (levels.back().Shown) setStatus(*levels.back().Shown);
      if (canceled()) break;
      continue;
    }

    engine::Yield& yielded = levels.back().Body.Current();
    switch (yielded.GetKind()) {
      case engine::Yield::Kind::Status:
        levels.back().Shown = yielded.Status();
        setStatus(yielded.Status());
        break;
      case engine::Yield::Kind::Nested: {
        engine::Routine nested = yielded.TakeNested();
        enterLevel();
        ++counted.Levels;
        levels.push_back(Level{std::move(nested), std::nullopt});
        continue;  // the nested level starts at once
      }
      case engine::Yield::Kind::Poll:
        if (yielded.Poll() && !std::dynamic_pointer_cast<engine::AsyncOperation>(yielded.Poll())) {
          engine::Routine nested = PollNested(yielded.Poll());
          enterLevel();
          ++counted.Levels;
          levels.push_back(Level{std::move(nested), std::nullopt});
          continue;
        }
        [[fallthrough]];
      default: {
        engine::Yield wait = std::move(yielded);
        try {
          co_yield std::move(wait);
        } catch (...) {
          // A condition that threw while the engine asked it.
          failure = std::current_exception();
        }
        if (failure) {
          LogFailure(failure);
          co_return;
        }
        break;
      }
    }
    if (canceled()) break;
  }
}

void TransparentLoading::enterLevel() {
  if (runningLoadings++ == 0) {
    setStatus("");
    GetGameObject().SetActive(true);
  }
}

void TransparentLoading::leaveLevel() {
  if (--runningLoadings == 0) {
    setStatus("");
    GetGameObject().SetActive(false);
  }
}

void TransparentLoading::block() {
  if (blockInputs++ == 0) {
    if (ui::RectTransform* blocker = blockerTransform.Get()) blocker->GetGameObject().SetActive(true);
  }
}

void TransparentLoading::unblock() {
  if (--blockInputs == 0) {
    if (ui::RectTransform* blocker = blockerTransform.Get()) blocker->GetGameObject().SetActive(false);
  }
}

void TransparentLoading::setStatus(const std::string& text) {
  if (ui::Text* line = statusText.Get()) line->Value = text;
}

void TransparentLoading::Awake() {
  if (ui::RectTransform* blocker = blockerTransform.Get()) blocker->GetGameObject().SetActive(false);
  // Idle until the first routine: the overlay shows only while one runs.
  if (runningLoadings == 0) GetGameObject().SetActive(false);
}

void TransparentLoading::Update() {
  if (ui::RectTransform* rotater = rotaterTransform.Get()) {
    engine::GameObject& spinner = rotater->GetGameObject();
    const float degrees = static_cast<float>(360.0 * kTurnsPerSecond * GetApp().Time().DeltaTime());
    spinner.SetLocalRotation(spinner.LocalRotation() * engine::Quaternion::AngleAxis(degrees, engine::Vector3::Forward()));
  }
}

void TransparentLoading::BuildTemplate(engine::GameObject& root) {
  engine::App& app = root.GetApp();
  root.AddComponent<ui::Canvas>()->SortOrder = kSortOrder;

  engine::GameObject* blocker = app.CreateObject("Blocker", &root);
  auto* blockerRect = blocker->AddComponent<ui::RectTransform>();
  blockerRect->Stretch();
  blocker->AddComponent<ui::Image>()->SetColor(ui::Color::Clear());

  engine::GameObject* rotater = app.CreateObject("Rotater", &root);
  auto* rotaterRect = rotater->AddComponent<ui::RectTransform>();
  rotaterRect->SizeDelta = {96, 96};
  auto* spinner = rotater->AddComponent<ui::Image>();
  spinner->SpriteName = "LoadingSpinner";
  spinner->RaycastTarget = false;

  engine::GameObject* status = app.CreateObject("StatusText", &root);
  auto* statusRect = status->AddComponent<ui::RectTransform>();
  statusRect->SizeDelta = {600, 48};
  statusRect->AnchoredPosition = {0, -80};
  auto* line = status->AddComponent<ui::Text>();

  auto* self = root.AddComponent<TransparentLoading>();
  self->blockerTransform = blockerRect;
  self->rotaterTransform = rotaterRect;
  self->statusText = line;
}

}  // namespace Krothals
