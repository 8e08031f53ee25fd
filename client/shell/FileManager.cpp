#include "FileManager.h"

#include <memory>
#include <string>

#include "platform/engine/App.h"
#include "platform/engine/Log.h"
#include "platform/engine/TextAsset.h"
#include "platform/nrbf/Reader.h"

namespace Krothals {

std::optional<nrbf::Graph> FileManager::ResourceLoad(std::string_view fileName) {
  const std::string path(fileName);
  engine::App* app = engine::App::Current();
  const std::shared_ptr<engine::TextAsset> asset =
      app ? app->Resources().Load<engine::TextAsset>(path) : nullptr;
  if (!asset) {
    engine::Log::Info("Resource Load Failed " + path);
    throw ResourceLoadError(path + " Load Failed. textAsset is null");
  }
  auto graph = nrbf::Read(asset->Bytes);
  if (!graph) {
    engine::Log::Error("Resource Load Failed " + path);
    engine::Log::Error(graph.What());
    return std::nullopt;
  }
  return std::move(graph).Value();
}

}  // namespace Krothals
