#pragma once
// A material: a shader and named property values. A property exists when the shader declares it
// or a value was set on the material; reading one reads the set value, else the shader's default,
// else zero (clear black for a colour, none for a texture). Changing the shader keeps the values
// set. Copying a material makes an instance with the same shader and values (Renderer::GetMaterial).
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "PropertyValue.h"
#include "Shader.h"

namespace render {

class Material {
 public:
  explicit Material(std::shared_ptr<const Shader> shader, std::string name = {})
      : Name(std::move(name)), shader_(std::move(shader)) {}

  std::string Name;

  const std::shared_ptr<const Shader>& GetShader() const { return shader_; }
  void SetShader(std::shared_ptr<const Shader> shader) { shader_ = std::move(shader); }

  bool HasProperty(std::string_view name) const;
  // The value set or declared under `name`, or none.
  std::optional<PropertyValue> Get(std::string_view name) const;

  void SetColor(std::string_view name, engine::Color value) { set(name, value); }
  void SetFloat(std::string_view name, float value) { set(name, value); }
  void SetInt(std::string_view name, int32_t value) { set(name, value); }
  void SetVector(std::string_view name, Vector4 value) { set(name, value); }
  void SetTexture(std::string_view name, Texture value) { set(name, std::move(value)); }
  engine::Color GetColor(std::string_view name) const { return read<engine::Color>(name, engine::Color::Clear()); }
  float GetFloat(std::string_view name) const { return read<float>(name, 0.0f); }
  int32_t GetInt(std::string_view name) const { return read<int32_t>(name, 0); }
  Vector4 GetVector(std::string_view name) const { return read<Vector4>(name, Vector4{}); }
  Texture GetTexture(std::string_view name) const { return read<Texture>(name, nullptr); }

  // "_Color" and "_MainTex", the properties most materials have.
  engine::Color GetMainColor() const { return GetColor("_Color"); }
  void SetMainColor(engine::Color value) { SetColor("_Color", value); }
  Texture GetMainTexture() const { return GetTexture("_MainTex"); }
  void SetMainTexture(Texture value) { SetTexture("_MainTex", std::move(value)); }

 private:
  void set(std::string_view name, PropertyValue value);
  template <class T>
  T read(std::string_view name, T fallback) const {
    const std::optional<PropertyValue> value = Get(name);
    if (const T* typed = value ? std::get_if<T>(&*value) : nullptr) return *typed;
    return fallback;
  }

  std::shared_ptr<const Shader> shader_;
  std::map<std::string, PropertyValue, std::less<>> values_;
};

}  // namespace render
