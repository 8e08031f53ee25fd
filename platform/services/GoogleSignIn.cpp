#include "GoogleSignIn.h"

namespace services {

namespace {
GoogleSignIn* installed = nullptr;
}

void GoogleSignIn::SignIn(Callback onDone) {
  ++SignIns;
  if (script.empty()) {
    // A second sign-in while one waits replaces it: the service answers the latest request.
    pending = std::move(onDone);
    return;
  }
  GoogleSignInResult result = std::move(script.front());
  script.pop_front();
  if (onDone) onDone(result);
}

bool GoogleSignIn::CompletePending(const GoogleSignInResult& result) {
  if (!pending) return false;
  Callback call = std::move(pending);
  pending = nullptr;
  call(result);
  return true;
}

GoogleSignIn& GoogleSignIn::Instance() {
  static GoogleSignIn processWide;
  return installed != nullptr ? *installed : processWide;
}

void GoogleSignIn::SetInstance(GoogleSignIn* instance) { installed = instance; }

}  // namespace services
