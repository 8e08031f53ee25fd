#include "GameInitializer.h"

#include "platform/engine/App.h"
#include "platform/services/Facebook.h"
#include "platform/services/GoogleSignIn.h"
#include "platform/services/MobileServices.h"

namespace Krothals {

void GameInitializer::_() {
  services::GoogleSignIn& google = services::GoogleSignIn::Instance();
  // Google sign-in itself starts from the sign-in popup; here it only gets its options.
  if (!google.Configuration) google.Configuration = services::GoogleSignInConfiguration{};

  services::Facebook& facebook = services::Facebook::Instance();
  if (facebook.IsInitialized()) {
    facebook.ActivateApp();
  } else {
    facebook.Init(
        [] {
          services::Facebook& fb = services::Facebook::Instance();
          if (fb.IsInitialized()) fb.ActivateApp();
        },
        [](bool isGameShown) {
          // The game stands still while the platform shows its own screens over it.
          if (engine::App* app = engine::App::Current()) app->Time().SetTimeScale(isGameShown ? 1 : 0);
        });
  }

  services::MobileServices::Instance().Initialize();
}

}  // namespace Krothals
