#include "Component.h"

#include "GameObject.h"

namespace engine {

App& Component::GetApp() const { return owner_->GetApp(); }

const std::string& Component::Name() const { return owner_->Name(); }

}  // namespace engine
