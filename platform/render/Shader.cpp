/*
 * Looks up shaders and global values in two name-keyed maps held by the App's ShaderLibrary; the
 * static Shader calls only forward there. An unknown name yields nothing, and property values come
 * back as copies.
 */
#include "Shader.h"

namespace render {

std::optional<PropertyValue> Shader::Default(std::string_view name) const {
  const auto it = properties_.find(name);
  if (it == properties_.end()) return std::nullopt;
  return it->second;
}

std::shared_ptr<const Shader> Shader::Find(engine::App& app, std::string_view name) { return ShaderLibrary::Of(app).Find(name); }
// The value's type picks the variant alternative stored, so SetGlobalFloat with 1 and SetGlobalInt
// with 1 leave different values under a name.
void Shader::SetGlobalFloat(engine::App& app, std::string_view name, float value) { ShaderLibrary::Of(app).SetGlobal(name, value); }
void Shader::SetGlobalInt(engine::App& app, std::string_view name, int32_t value) { ShaderLibrary::Of(app).SetGlobal(name, value); }
void Shader::SetGlobalVector(engine::App& app, std::string_view name, Vector4 value) { ShaderLibrary::Of(app).SetGlobal(name, value); }
void Shader::SetGlobalColor(engine::App& app, std::string_view name, engine::Color value) {
  ShaderLibrary::Of(app).SetGlobal(name, value);
}

std::shared_ptr<const Shader> ShaderLibrary::Add(std::string name, std::map<std::string, PropertyValue, std::less<>> properties) {
  // Takes a copy of the name, as the original is moved into the map key next. Holders of a
  // replaced shader keep the old one alive.
  auto shader = std::make_shared<const Shader>(name, std::move(properties));
  shaders_[std::move(name)] = shader;
  return shader;
}

std::shared_ptr<const Shader> ShaderLibrary::Find(std::string_view name) const {
  const auto it = shaders_.find(name);
  return it == shaders_.end() ? nullptr : it->second;
}

void ShaderLibrary::SetGlobal(std::string_view name, PropertyValue value) {
  auto it = globals_.find(name);
  if (it == globals_.end()) {
    // Only a new name needs a std::string; find takes the string_view as it is.
    globals_.emplace(std::string(name), std::move(value));
  } else {
    it->second = std::move(value);
  }
}

std::optional<PropertyValue> ShaderLibrary::Global(std::string_view name) const {
  const auto it = globals_.find(name);
  if (it == globals_.end()) return std::nullopt;
  return it->second;
}

}  // namespace render
