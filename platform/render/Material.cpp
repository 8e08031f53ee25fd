#include "Material.h"

namespace render {

bool Material::HasProperty(std::string_view name) const {
  return values_.find(name) != values_.end() || (shader_ && shader_->HasProperty(name));
}

std::optional<PropertyValue> Material::Get(std::string_view name) const {
  if (const auto it = values_.find(name); it != values_.end()) return it->second;
  return shader_ ? shader_->Default(name) : std::nullopt;
}

void Material::set(std::string_view name, PropertyValue value) {
  auto it = values_.find(name);
  if (it == values_.end()) {
    values_.emplace(std::string(name), std::move(value));
  } else {
    it->second = std::move(value);
  }
}

}  // namespace render
