#pragma once
// Runs multi-frame routines behind the loading overlay: a spinner, a one-line status text and,
// when asked, a full-screen blocker that swallows pointer input. The manager's own object is the
// overlay; it is active exactly while at least one routine runs under it.
//
// What a routine under the overlay yields:
//   a text            becomes the status line at once (no frame passes)
//   a Routine         runs nested, as part of the same routine, without input blocking of its own;
//                     when it ends, the last text this level showed, if any, is shown again.
//                     A wait object that is not an engine operation (a request handle) is run
//                     the same way, polled once a frame
//   anything else     a frame, seconds, a condition, a scene operation, a started routine:
//                     waited for as the engine does
// After each of these the handler's cancel flag is tested: a cancelled routine is abandoned
// (never resumed; its frame is freed), nested levels with it.
//
// The overlay counts the routines (nested ones included) and the blocking ones; it shows while
// any runs and blocks input while any blocking one runs. However a routine ends (finished,
// cancelled, failed with an exception, or stopped with the overlay), its counts are taken back.
// An exception is logged and ends that routine.
//
// Starting runs a routine up to its first wait at once, so Process has done its first step (and
// may have finished) when it returns.
#include <cstdint>
#include <memory>
#include <string>

#include "PathAttribute.h"
#include "SuperObject.h"
#include "platform/engine/AsyncOperation.h"
#include "platform/engine/Routine.h"
#include "platform/engine/WaitObject.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/Text.h"

namespace Krothals {

class TransparentLoading final : public SuperObject::Behaviour<TransparentLoading> {
 public:
  static constexpr PathAttribute<TransparentLoading> TemplatePath{"Prefabs/System/TransparentLoading"};

  // One Process call: the caller may keep it to cancel the routine, or yield it in a routine of
  // its own, where it waits one frame (it stands for nothing to wait for).
  class Handler final : public engine::WaitObject {
   public:
    bool IsCanceled = false;
    void Cancel() { IsCanceled = true; }

    // Asked when yielded and then once a frame: a yield of it ends on the first ask of a later
    // frame, so a routine that yields it goes on in the next frame, each time it yields it. (Two
    // routines that yield one handler at once may wait a frame more.)
    bool KeepWaiting() override;

   private:
    bool waiting_ = false;  // a yield of it has begun and not ended
    int64_t begun_ = -1;    // the frame it began in
  };

  // Runs `process` under the overlay on the overlay's object; the caller does not wait.
  static std::shared_ptr<Handler> Process(bool blockInput, engine::Routine process);
  // Shows `text` when it is not empty, then waits for `operation`.
  static std::shared_ptr<Handler> Process(bool blockInput, std::shared_ptr<engine::AsyncOperation> operation,
                                          std::string text = {});
  // A routine to co_await: when it first runs it starts `process` under the overlay (it cannot be
  // cancelled) and waits until that has ended.
  static engine::Routine ProcessAsync(bool blockInput, engine::Routine process);
  static engine::Routine ProcessAsync(bool blockInput, std::shared_ptr<engine::AsyncOperation> operation,
                                      std::string text = {});

  // Routines running under the overlay, nested ones included; of those, the ones blocking input.
  int32_t RunningLoadings() const { return runningLoadings; }
  int32_t BlockInputs() const { return blockInputs; }
  // The status line, the spinner and the blocker (none when the template lacks them).
  ui::Text* StatusText() const { return statusText.Get(); }
  ui::RectTransform* Rotater() const { return rotaterTransform.Get(); }
  ui::RectTransform* Blocker() const { return blockerTransform.Get(); }

  // The authored template: an overlay canvas with the blocker, the spinner and the status line.
  static void BuildTemplate(engine::GameObject& root);

 protected:
  void Awake() override;
  void Update() override;

 private:
  static constexpr int32_t kSortOrder = 1000;  // above the scenes' canvases
  static constexpr float kTurnsPerSecond = 1;

  // Activates the overlay when it is idle, so that it can host the routine about to start.
  void wakeUp();
  engine::Routine run(std::shared_ptr<Handler> handler, bool blockInput, engine::Routine process);
  void enterLevel();
  void leaveLevel();
  void block();
  void unblock();
  void setStatus(const std::string& text);

  engine::Ref<ui::RectTransform> blockerTransform;
  engine::Ref<ui::RectTransform> rotaterTransform;
  engine::Ref<ui::Text> statusText;
  int32_t runningLoadings = 0;
  int32_t blockInputs = 0;
};

}  // namespace Krothals
