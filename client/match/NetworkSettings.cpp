#include "NetworkSettings.h"

#include <filesystem>
#include <fstream>
#include <iterator>
#include <nlohmann/json.hpp>
#include <system_error>

namespace Krothals {

namespace {

using R = simkit::Result<NetworkSettings>;

}  // namespace

R NetworkSettings::Parse(const std::string& text, const std::string& name) {
  const nlohmann::json root = nlohmann::json::parse(text, nullptr, false);
  if (root.is_discarded()) return R::Fail(name + ": not valid JSON");
  if (!root.is_object()) return R::Fail(name + ": expected an object");
  NetworkSettings settings;
  const std::pair<const char*, std::string*> fields[] = {{"Application", &settings.Application},
                                                         {"Region", &settings.Region},
                                                         {"Protocol", &settings.Protocol},
                                                         {"RelayAddress", &settings.RelayAddress},
                                                         {"RelayTokenFile", &settings.RelayTokenFile}};
  for (const auto& [key, out] : fields) {
    auto it = root.find(key);
    if (it == root.end()) return R::Fail(name + ": " + key + ": missing");
    if (!it->is_string()) return R::Fail(name + ": " + key + ": expected a string");
    *out = it->get<std::string>();
    if (out->size() > kMaxValueBytes) return R::Fail(name + ": " + key + ": longer than " + std::to_string(kMaxValueBytes) + " bytes");
  }
  for (const auto& [key, value] : root.items()) {
    bool known = false;
    for (const auto& field : fields) known = known || key == field.first;
    if (!known) return R::Fail(name + ": " + key + ": unknown setting");
  }
  if (settings.Application.empty()) return R::Fail(name + ": Application: empty");
  return settings;
}

R NetworkSettings::Load(const std::string& contentDirectory) {
  const std::filesystem::path path = std::filesystem::path(contentDirectory) / kRelativePath;
  const std::string name = path.string();
  std::error_code ec;
  if (!std::filesystem::is_regular_file(path, ec)) return R::Fail(name + ": not a readable file");
  const auto size = std::filesystem::file_size(path, ec);
  if (ec) return R::Fail(name + ": not a readable file");
  if (size > kMaxFileBytes) return R::Fail(name + ": larger than " + std::to_string(kMaxFileBytes) + " bytes");
  std::ifstream in(path, std::ios::binary);
  if (!in) return R::Fail(name + ": not a readable file");
  std::string text;
  text.resize(static_cast<size_t>(size));
  in.read(text.data(), static_cast<std::streamsize>(text.size()));
  if (in.gcount() != static_cast<std::streamsize>(text.size())) return R::Fail(name + ": not a readable file");
  return Parse(text, name);
}

}  // namespace Krothals
