#pragma once
// Shaders by name and the global shader values of an App.
//
// A shader is a name and the properties it declares, with their defaults; the content registers
// the shaders of the build (ShaderLibrary::Add) and code finds them by their full name
// (Shader::Find), none for a name that is not registered. Global values are what every material
// reads under that name ("_DangerZoneRadius"); tests read them back.
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "PropertyValue.h"
#include "platform/engine/App.h"
#include "platform/engine/AppSystem.h"

namespace render {

class Shader {
 public:
  Shader(std::string name, std::map<std::string, PropertyValue, std::less<>> properties)
      : name_(std::move(name)), properties_(std::move(properties)) {}

  const std::string& Name() const { return name_; }
  bool HasProperty(std::string_view name) const { return properties_.find(name) != properties_.end(); }
  // The declared default, or none.
  std::optional<PropertyValue> Default(std::string_view name) const;

  static std::shared_ptr<const Shader> Find(engine::App& app, std::string_view name);
  static void SetGlobalFloat(engine::App& app, std::string_view name, float value);
  static void SetGlobalInt(engine::App& app, std::string_view name, int32_t value);
  static void SetGlobalVector(engine::App& app, std::string_view name, Vector4 value);
  static void SetGlobalColor(engine::App& app, std::string_view name, engine::Color value);

 private:
  std::string name_;
  std::map<std::string, PropertyValue, std::less<>> properties_;
};

class ShaderLibrary final : public engine::AppSystem {
 public:
  explicit ShaderLibrary(engine::App&) {}
  static ShaderLibrary& Of(engine::App& app) { return app.System<ShaderLibrary>(); }

  // Registers a shader (replacing one of the same name) and returns it.
  std::shared_ptr<const Shader> Add(std::string name, std::map<std::string, PropertyValue, std::less<>> properties = {});
  std::shared_ptr<const Shader> Find(std::string_view name) const;

  void SetGlobal(std::string_view name, PropertyValue value);
  // The global value under `name`, or none when it was never set.
  std::optional<PropertyValue> Global(std::string_view name) const;

 private:
  std::map<std::string, std::shared_ptr<const Shader>, std::less<>> shaders_;
  std::map<std::string, PropertyValue, std::less<>> globals_;
};

}  // namespace render
