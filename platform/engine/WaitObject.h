#pragma once
// Something a routine can wait on by polling: the routine goes on once KeepWaiting returns false.
// It is asked when the routine yields it, then once per frame in the routine phase. Scene loads
// (AsyncOperation) and the client's request handles are wait objects.
namespace engine {

class WaitObject {
 public:
  virtual ~WaitObject() = default;
  virtual bool KeepWaiting() = 0;
};

}  // namespace engine
