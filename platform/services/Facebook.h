#pragma once
// Local stand-in for the Facebook login service: no network. Initialisation finishes at once
// (successfully unless a test says otherwise); a login takes the next scripted answer at once, or
// waits until CompletePending delivers one. SetGameShown plays the platform hiding the game for
// its own screens and showing it again. Callbacks run on the calling thread. Main thread only.
#include <cstdint>
#include <deque>
#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace services {

struct FacebookAccessToken {
  std::string UserId;
  std::string TokenString;
};

struct FacebookLoginResult {
  bool Cancelled = false;
  std::string Error;  // empty without an error
  // The token a successful login leaves behind; none keeps the user logged out.
  std::optional<FacebookAccessToken> Token;
};

class Facebook {
 public:
  using InitCallback = std::function<void()>;
  using VisibilityCallback = std::function<void(bool isGameShown)>;
  using LoginCallback = std::function<void(const FacebookLoginResult&)>;

  bool IsInitialized() const { return initialized; }
  void Init(InitCallback onInitComplete, VisibilityCallback onVisibilityChange);
  // Reports the app's activation (counted).
  void ActivateApp() { ++Activations; }

  void LogInWithReadPermissions(std::vector<std::string> permissions, LoginCallback onDone);
  void LogOut() { token.reset(); }
  bool IsLoggedIn() const { return token.has_value(); }
  const std::optional<FacebookAccessToken>& CurrentAccessToken() const { return token; }

  // Test side.
  bool InitSucceeds = true;
  void ScriptLogin(FacebookLoginResult result) { script.push_back(std::move(result)); }
  bool CompletePending(const FacebookLoginResult& result);
  // The platform hides (false) or shows (true) the game; false when Init gave no callback.
  bool SetGameShown(bool shown);
  int32_t Inits = 0;
  int32_t Activations = 0;
  std::vector<std::string> LastPermissions;

  static Facebook& Instance();
  static void SetInstance(Facebook* instance);

 private:
  void answer(const LoginCallback& onDone, const FacebookLoginResult& result);

  bool initialized = false;
  VisibilityCallback visibility;
  std::deque<FacebookLoginResult> script;
  LoginCallback pending;
  std::optional<FacebookAccessToken> token;
};

}  // namespace services
