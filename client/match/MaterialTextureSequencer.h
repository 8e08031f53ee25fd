#pragma once
// A texture flip-book: the renderer's own material shows Textures one after another, each for
// Delay seconds of scaled time, from the first again after the last. A frame longer than several
// pictures skips those in between. Nothing without textures or a renderer. A Delay of 0 or less
// (or not a number) shows the first picture and never moves on.
#include <cstdint>
#include <vector>

#include "platform/engine/Behaviour.h"
#include "platform/engine/Ref.h"
#include "platform/render/PropertyValue.h"
#include "platform/render/Renderer.h"

namespace Krothals {

class MaterialTextureSequencer : public engine::Behaviour {
 public:
  // Authored.
  engine::Ref<render::Renderer> Renderer;
  std::vector<render::Texture> Textures;
  // Seconds per picture.
  float Delay = 0.1f;

  int32_t Frame() const { return frame; }
  float Time() const { return time; }

 protected:
  void Start() override;
  void Update() override;

 private:
  void show();

  int32_t frame = 0;
  float time = 0;
};

}  // namespace Krothals
