#pragma once
// A bush group: no fields (bushes are found by collider layer and tag).
#include "platform/simkit/Asset.h"

namespace Sim {

class BushGroupSpec final : public simkit::Asset {};

}  // namespace Sim
