#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/services/AppleSignIn.h"
#include "platform/services/CrashReport.h"
#include "platform/services/Facebook.h"
#include "platform/services/GoogleSignIn.h"
#include "platform/services/MobileServices.h"

using namespace services;

namespace {

TEST(GoogleSignInTest, ScriptedResultsAnswerAtOnceOtherwiseTheSignInWaits) {
  GoogleSignIn google;
  EXPECT_FALSE(google.Configuration.has_value());
  google.Configuration = GoogleSignInConfiguration{};
  EXPECT_FALSE(google.Configuration->RequestIdToken);

  std::vector<GoogleSignInResult::Outcome> seen;
  std::vector<std::string> users;
  auto record = [&](const GoogleSignInResult& r) {
    seen.push_back(r.Status);
    users.push_back(r.UserId);
  };
  google.ScriptResult({GoogleSignInResult::Outcome::Faulted, "", "", "", {{7, "network"}, {12501, "cancelled"}}});
  google.SignIn(record);
  EXPECT_EQ(seen, std::vector<GoogleSignInResult::Outcome>{GoogleSignInResult::Outcome::Faulted});

  google.SignIn(record);
  EXPECT_TRUE(google.HasPending());
  EXPECT_TRUE(google.CompletePending({GoogleSignInResult::Outcome::Succeeded, "g-123", "", "", {}}));
  EXPECT_FALSE(google.HasPending());
  EXPECT_FALSE(google.CompletePending({}));
  EXPECT_EQ(users.back(), "g-123");
  EXPECT_EQ(google.SignIns, 2);
}

TEST(AppleSignInTest, TheManagerDeliversScriptedAnswersFromItsUpdate) {
  AppleSignIn apple;
  EXPECT_FALSE(apple.Supported);
  AppleAuthManager manager(apple);
  std::vector<std::string> log;
  auto success = [&](const AppleCredential& c) { log.push_back("user " + c.User); };
  auto failure = [&](AppleAuthorizationErrorCode e) { log.push_back(std::string(ToString(e))); };

  manager.LoginWithAppleId(static_cast<int32_t>(AppleLoginOptions::IncludeFullName) |
                               static_cast<int32_t>(AppleLoginOptions::IncludeEmail),
                           success, failure);
  EXPECT_EQ(apple.LastOptions, 3);
  manager.Update();  // nothing scripted: it waits
  EXPECT_TRUE(log.empty());
  apple.ScriptError(AppleAuthorizationErrorCode::Canceled);
  EXPECT_TRUE(log.empty());  // only Update delivers
  manager.Update();
  EXPECT_EQ(log, std::vector<std::string>{"Canceled"});

  apple.ScriptSuccess({AppleCredential::Kind::AppleId, "a-001", "", "", ""});
  manager.LoginWithAppleId(3, success, failure);
  manager.Update();
  manager.Update();  // answered once only
  EXPECT_EQ(log, (std::vector<std::string>{"Canceled", "user a-001"}));
}

TEST(FacebookTest, InitVisibilityAndScriptedLogins) {
  Facebook facebook;
  std::vector<std::string> log;
  facebook.InitSucceeds = false;
  facebook.Init([&] { log.push_back(facebook.IsInitialized() ? "init ok" : "init failed"); },
                [&](bool shown) { log.push_back(shown ? "shown" : "hidden"); });
  facebook.InitSucceeds = true;
  facebook.Init([&] { log.push_back(facebook.IsInitialized() ? "init ok" : "init failed"); },
                [&](bool shown) { log.push_back(shown ? "shown" : "hidden"); });
  EXPECT_TRUE(facebook.SetGameShown(false));
  EXPECT_TRUE(facebook.SetGameShown(true));
  EXPECT_EQ(log, (std::vector<std::string>{"init failed", "init ok", "hidden", "shown"}));

  // A cancelled login with an error text leaves nobody logged in.
  FacebookLoginResult last;
  facebook.ScriptLogin({true, "user cancelled", std::nullopt});
  facebook.LogInWithReadPermissions({"public_profile", "email"}, [&](const FacebookLoginResult& r) { last = r; });
  EXPECT_TRUE(last.Cancelled);
  EXPECT_EQ(last.Error, "user cancelled");
  EXPECT_FALSE(facebook.IsLoggedIn());
  EXPECT_EQ(facebook.LastPermissions, (std::vector<std::string>{"public_profile", "email"}));

  facebook.LogInWithReadPermissions({"public_profile"}, [&](const FacebookLoginResult& r) { last = r; });
  EXPECT_TRUE(facebook.CompletePending({false, "", FacebookAccessToken{"fb-42", "token"}}));
  ASSERT_TRUE(facebook.IsLoggedIn());
  EXPECT_EQ(facebook.CurrentAccessToken()->UserId, "fb-42");
  facebook.LogOut();
  EXPECT_FALSE(facebook.IsLoggedIn());
}

TEST(CrashReportTest, KeepsTheUserIdAndLinesAndInstancesCanBeRouted) {
  CrashReport local;
  CrashReport::SetInstance(&local);
  CrashReport::Instance().SetUserId("TAG123");
  CrashReport::Instance().Log("GoogleLoginError: 7 / network");
  CrashReport::SetInstance(nullptr);
  EXPECT_EQ(local.UserId(), "TAG123");
  EXPECT_EQ(local.Lines(), std::vector<std::string>{"GoogleLoginError: 7 / network"});
  EXPECT_NE(&CrashReport::Instance(), &local);

  MobileServices services;
  EXPECT_FALSE(services.IsInitialized());
  services.Initialize();
  EXPECT_TRUE(services.IsInitialized());
  EXPECT_EQ(services.Initializations, 1);
}

}  // namespace
