#pragma once
// Local stand-in for Sign in with Apple: no network. AppleSignIn is the platform's side (whether
// the platform offers it, and the scripted answers); an AppleAuthManager is what a screen makes to
// sign in, and delivers its answers only from its per-frame Update, as the real manager does. A
// login with no scripted answer waits until one is scripted. Main thread only.
#include <cstdint>
#include <deque>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

namespace services {

enum class AppleLoginOptions : int32_t { None = 0, IncludeFullName = 1, IncludeEmail = 2 };

enum class AppleAuthorizationErrorCode : int32_t {
  Unknown = 1000,
  Canceled = 1001,
  InvalidResponse = 1002,
  NotHandled = 1003,
  Failed = 1004,
};
std::string_view ToString(AppleAuthorizationErrorCode code);

struct AppleCredential {
  enum class Kind { AppleId, Password };
  Kind Type = Kind::AppleId;
  std::string User;
  std::string Email;
  std::string FullName;
  std::string IdentityToken;
};

class AppleSignIn {
 public:
  // Whether the platform offers Apple sign-in; off unless a test turns it on.
  bool Supported = false;

  void ScriptSuccess(AppleCredential credential) { script.push_back(Answer{std::move(credential), std::nullopt}); }
  void ScriptError(AppleAuthorizationErrorCode code) { script.push_back(Answer{std::nullopt, code}); }
  int32_t Logins = 0;
  int32_t LastOptions = 0;

  static AppleSignIn& Instance();
  static void SetInstance(AppleSignIn* instance);

 private:
  friend class AppleAuthManager;
  struct Answer {
    std::optional<AppleCredential> Credential;
    std::optional<AppleAuthorizationErrorCode> Error;
  };
  std::deque<Answer> script;
};

class AppleAuthManager {
 public:
  using Success = std::function<void(const AppleCredential&)>;
  using Failure = std::function<void(AppleAuthorizationErrorCode)>;

  explicit AppleAuthManager(AppleSignIn& service = AppleSignIn::Instance()) : service_(service) {}

  // `options` is a sum of AppleLoginOptions. A login asked while another waits replaces it.
  void LoginWithAppleId(int32_t options, Success onSuccess, Failure onError);
  // Delivers a waiting login's answer once one is scripted.
  void Update();

 private:
  AppleSignIn& service_;
  Success success_;
  Failure failure_;
  bool waiting_ = false;
};

}  // namespace services
