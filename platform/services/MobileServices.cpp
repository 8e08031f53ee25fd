#include "MobileServices.h"

namespace services {

namespace {
MobileServices* installed = nullptr;
}

MobileServices& MobileServices::Instance() {
  static MobileServices processWide;
  return installed != nullptr ? *installed : processWide;
}

void MobileServices::SetInstance(MobileServices* instance) { installed = instance; }

}  // namespace services
