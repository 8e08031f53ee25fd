/*
 * Hands out materials a renderer may change without touching others that share them: the first
 * request for a slot swaps a copy into SharedMaterials, and ownSlots_ remembers which slots
 * already hold their own.
 */
#include "Renderer.h"

namespace render {

Material* Renderer::GetMaterial(int32_t index) {
  if (index < 0 || static_cast<size_t>(index) >= SharedMaterials.size()) return nullptr;
  const size_t i = static_cast<size_t>(index);
  // SharedMaterials is public and may have grown since the last call; new slots start as not
  // owned.
  if (ownSlots_.size() < SharedMaterials.size()) ownSlots_.resize(SharedMaterials.size(), false);
  std::shared_ptr<Material>& slot = SharedMaterials[i];
  if (!slot) return nullptr;
  if (!ownSlots_[i]) {
    auto copy = std::make_shared<Material>(*slot);
    copy->Name = slot->Name + " (Instance)";
    slot = std::move(copy);
    ownSlots_[i] = true;
  }
  return slot.get();
}

std::vector<Material*> Renderer::GetMaterials() {
  std::vector<Material*> all;
  for (int32_t i = 0; i < static_cast<int32_t>(SharedMaterials.size()); ++i) {
    // Empty slots are skipped: three slots with the middle one empty give two pointers.
    if (Material* m = GetMaterial(i)) all.push_back(m);
  }
  return all;
}

void Renderer::SetMaterial(std::shared_ptr<Material> material) {
  if (SharedMaterials.empty()) SharedMaterials.resize(1);
  SharedMaterials[0] = std::move(material);
  if (ownSlots_.empty()) ownSlots_.resize(1, false);
  // A material handed in is taken as this renderer's own: GetMaterial does not copy it.
  ownSlots_[0] = true;
}

}  // namespace render
