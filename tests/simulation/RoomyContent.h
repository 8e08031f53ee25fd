#pragma once
// Content for tests that place entities beyond what a match's rules create (more monsters than
// the NPC list, more doors than the tutorial's): the shipped files with the simulation
// configuration's capacities raised to the kit's defaults (1024 entities, 512 per store, a 64 kB
// heap). The shipped capacities themselves are MatchCapacitiesTest's.
#include <string>
#include <vector>

#include "simulation/content/ContentLoader.h"

namespace testcontent {

inline void GiveRoom(std::vector<Sim::Content::ContentFile>& files) {
  for (Sim::Content::ContentFile& file : files) {
    if (file.Name.size() < 21 || file.Name.compare(file.Name.size() - 21, 21, "SimulationConfig.json") != 0) continue;
    file.Text = R"({"path": "Resources/DB/SimulationConfig", "type": "SimulationConfig",
                    "fields": {"EntityCapacity": 1024, "HeapBytes": 65536, "ComponentCapacities": {}}})";
  }
}

// The shipped content with room, as LoadContentDirectory would give it.
inline simkit::Result<std::shared_ptr<const simkit::AssetDB>> LoadWithRoom(const std::string& directory) {
  auto files = Sim::Content::ReadContentDirectory(directory);
  if (!files) return simkit::Result<std::shared_ptr<const simkit::AssetDB>>::Fail(files.Error());
  std::vector<Sim::Content::ContentFile> content = files.Value();
  GiveRoom(content);
  return Sim::Content::LoadContent(content, directory);
}

}  // namespace testcontent
