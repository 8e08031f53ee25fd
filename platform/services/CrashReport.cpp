/*
 * Provides the shared crash report: the installed object if set, else a static built on first use.
 */
#include "CrashReport.h"

namespace services {

namespace {
CrashReport* installed = nullptr;
}

CrashReport& CrashReport::Instance() {
  static CrashReport processWide;
  return installed != nullptr ? *installed : processWide;
}

void CrashReport::SetInstance(CrashReport* instance) { installed = instance; }

}  // namespace services
