#pragma once
// Localizes a label once, when it starts: the UI text on its object shows the language text of
// Key. A missing key (logged by the language manager) leaves the authored label as it is; a
// language change takes effect through the restart.
#include <string>

#include "platform/engine/Behaviour.h"

namespace Krothals {

class LocaleText : public engine::Behaviour {
 public:
  std::string Key;

 protected:
  void Start() override;
};

}  // namespace Krothals
