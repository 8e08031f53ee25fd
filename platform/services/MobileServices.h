#pragma once
// Local stand-in for the mobile-services package: initialised at start, nothing more.
#include <cstdint>

namespace services {

class MobileServices {
 public:
  void Initialize() {
    initialized = true;
    ++Initializations;
  }
  bool IsInitialized() const { return initialized; }
  int32_t Initializations = 0;

  static MobileServices& Instance();
  static void SetInstance(MobileServices* instance);

 private:
  bool initialized = false;
};

}  // namespace services
