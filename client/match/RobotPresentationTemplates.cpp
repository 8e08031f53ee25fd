#include "RobotPresentationTemplates.h"

#include "RobotClientData.h"

namespace Krothals {

RobotClientData* AddRobotPresentation(engine::GameObject& root, const std::string&) {
  return root.AddComponent<RobotClientData>();
}

void AddRobotPresentationTemplates(engine::Resources&) {}

}  // namespace Krothals
