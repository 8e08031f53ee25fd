#pragma once
// What draws an object: mesh, skinned mesh and sprite renderers, and the mesh filter that holds a
// mesh renderer's mesh. A renderer draws while Enabled and its object is active.
//
// Materials: SharedMaterials are the materials as authored, possibly shared with other renderers.
// GetMaterial(i) gives this renderer its own copy of slot i on first use (named "<name>
// (Instance)") and the same copy from then on, so changing it changes this renderer only.
#include <cstdint>
#include <memory>
#include <vector>

#include "Material.h"
#include "Mesh.h"
#include "platform/engine/Color.h"
#include "platform/engine/Component.h"
#include "platform/engine/Sprite.h"

namespace render {

class Renderer : public engine::Component {
 public:
  bool Enabled = true;
  std::vector<std::shared_ptr<Material>> SharedMaterials;

  // This renderer's own material of slot `index`, or none when there is no such slot.
  Material* GetMaterial(int32_t index = 0);
  // Every slot's own material.
  std::vector<Material*> GetMaterials();
  // Replaces slot 0 (adding it when there is none); the new material is not copied.
  void SetMaterial(std::shared_ptr<Material> material);

 protected:
  Renderer() = default;

 private:
  std::vector<bool> ownSlots_;
};

class MeshRenderer : public Renderer {};

class SkinnedMeshRenderer : public Renderer {
 public:
  std::shared_ptr<Mesh> SharedMesh;
};

class SpriteRenderer : public Renderer {
 public:
  std::shared_ptr<const engine::Sprite> Sprite;
  engine::Color Color = engine::Color::White();
};

class MeshFilter : public engine::Component {
 public:
  std::shared_ptr<render::Mesh> Mesh;
};

}  // namespace render
