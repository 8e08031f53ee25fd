/*
 * Holds one login at a time and answers it from a scripted queue. LoginWithAppleId stores the
 * callbacks and marks the login as waiting; a later Update takes the front answer and calls the
 * matching callback. An answer scripted before any login stays queued until one waits.
 */
#include "AppleSignIn.h"

namespace services {

namespace {
AppleSignIn* installed = nullptr;
}

std::string_view ToString(AppleAuthorizationErrorCode code) {
  switch (code) {
    case AppleAuthorizationErrorCode::Unknown:
      return "Unknown";
    case AppleAuthorizationErrorCode::Canceled:
      return "Canceled";
    case AppleAuthorizationErrorCode::InvalidResponse:
      return "InvalidResponse";
    case AppleAuthorizationErrorCode::NotHandled:
      return "NotHandled";
    case AppleAuthorizationErrorCode::Failed:
      return "Failed";
  }
  return "Unknown";
}

AppleSignIn& AppleSignIn::Instance() {
  static AppleSignIn processWide;
  return installed != nullptr ? *installed : processWide;
}

void AppleSignIn::SetInstance(AppleSignIn* instance) { installed = instance; }

void AppleAuthManager::LoginWithAppleId(int32_t options, Success onSuccess, Failure onError) {
  ++service_.Logins;
  service_.LastOptions = options;
  success_ = std::move(onSuccess);
  failure_ = std::move(onError);
  waiting_ = true;
}

void AppleAuthManager::Update() {
  if (!waiting_ || service_.script.empty()) return;
  AppleSignIn::Answer answer = std::move(service_.script.front());
  service_.script.pop_front();
  // The flag and callbacks are taken out before either callback runs, so a callback may start a
  // new login without losing its state.
  waiting_ = false;
  Success success = std::move(success_);
  Failure failure = std::move(failure_);
  if (answer.Credential) {
    if (success) success(*answer.Credential);
  } else if (failure) {
    failure(answer.Error.value_or(AppleAuthorizationErrorCode::Unknown));
  }
}

}  // namespace services
