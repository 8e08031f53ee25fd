#pragma once
// Local stand-in for the Google account sign-in service: no network. A test (or the windowed
// client's developer menu) scripts the answers: a sign-in takes the next scripted result at once,
// or, with none scripted, waits until CompletePending delivers one. Callbacks run on the calling
// thread. Main thread only.
#include <cstdint>
#include <deque>
#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace services {

// The service's options, each at its default unless set.
struct GoogleSignInConfiguration {
  std::string WebClientId;
  bool RequestIdToken = false;
  bool RequestEmail = false;
  bool RequestAuthCode = false;
  bool UseGameSignIn = false;
  bool ForceTokenRefresh = false;
  bool HidePopups = false;
};

struct GoogleSignInError {
  int32_t StatusCode = 0;
  std::string Message;
  bool operator==(const GoogleSignInError&) const = default;
};

struct GoogleSignInResult {
  enum class Outcome { Succeeded, Canceled, Faulted };
  Outcome Status = Outcome::Canceled;
  std::string UserId;  // set when it succeeded
  std::string IdToken;
  std::string Email;
  std::vector<GoogleSignInError> Errors;  // set when it faulted
};

class GoogleSignIn {
 public:
  using Callback = std::function<void(const GoogleSignInResult&)>;

  // None until the client configures the service.
  std::optional<GoogleSignInConfiguration> Configuration;

  void SignIn(Callback onDone);
  void SignOut() { ++SignOuts; }

  // Test side.
  void ScriptResult(GoogleSignInResult result) { script.push_back(std::move(result)); }
  bool HasPending() const { return static_cast<bool>(pending); }
  // Answers the waiting sign-in; false when none waits.
  bool CompletePending(const GoogleSignInResult& result);
  int32_t SignIns = 0;
  int32_t SignOuts = 0;

  static GoogleSignIn& Instance();
  static void SetInstance(GoogleSignIn* instance);

 private:
  std::deque<GoogleSignInResult> script;
  Callback pending;
};

}  // namespace services
