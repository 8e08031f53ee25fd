#pragma once
// An operation that completes in a later part of the frame or a later frame (scene loads and
// unloads). A routine waits for it by yielding it; it resumes in the routine phase of the first
// frame that finds it done.
#include "WaitObject.h"

namespace engine {

class AsyncOperation : public WaitObject {
 public:
  bool IsDone() const { return done_; }
  // 0 until done, then 1.
  float Progress() const { return done_ ? 1.0f : 0.0f; }
  // Done and did what was asked (a refused unload or an unknown scene is done but not succeeded).
  bool Succeeded() const { return done_ && succeeded_; }

  bool KeepWaiting() override { return !done_; }

  void Complete(bool succeeded) {
    done_ = true;
    succeeded_ = succeeded;
  }

 private:
  bool done_ = false;
  bool succeeded_ = false;
};

}  // namespace engine
