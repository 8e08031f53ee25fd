#pragma once
// The start-up hook that configures the sign-in and social services and the mobile-services
// runtime. It runs once after the first scene has loaded, and again on every restart.
namespace Krothals {

class GameInitializer final {
 public:
  // Start-up hook (App::AddStartupHook).
  static void _();
};

}  // namespace Krothals
