/*
 * Answers a login from the scripted queue or, when that is empty, parks its callback for
 * CompletePending; both paths end in answer.
 */
#include "Facebook.h"

namespace services {

namespace {
Facebook* installed = nullptr;
}

void Facebook::Init(InitCallback onInitComplete, VisibilityCallback onVisibilityChange) {
  ++Inits;
  visibility = std::move(onVisibilityChange);
  // Set before the callback, so that IsInitialized already gives the outcome inside it.
  initialized = InitSucceeds;
  if (onInitComplete) onInitComplete();
}

void Facebook::LogInWithReadPermissions(std::vector<std::string> permissions, LoginCallback onDone) {
  LastPermissions = std::move(permissions);
  if (script.empty()) {
    pending = std::move(onDone);
    return;
  }
  const FacebookLoginResult result = std::move(script.front());
  script.pop_front();
  answer(onDone, result);
}

bool Facebook::CompletePending(const FacebookLoginResult& result) {
  if (!pending) return false;
  // Emptied before the call, so a callback that logs in again can park a new one.
  LoginCallback call = std::move(pending);
  pending = nullptr;
  answer(call, result);
  return true;
}

void Facebook::answer(const LoginCallback& onDone, const FacebookLoginResult& result) {
  // A result without a token leaves an earlier token in place.
  if (result.Token) token = result.Token;
  if (onDone) onDone(result);
}

bool Facebook::SetGameShown(bool shown) {
  if (!visibility) return false;
  visibility(shown);
  return true;
}

Facebook& Facebook::Instance() {
  static Facebook processWide;
  return installed != nullptr ? *installed : processWide;
}

void Facebook::SetInstance(Facebook* instance) { installed = instance; }

}  // namespace services
