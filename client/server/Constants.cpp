/*
 * Works out the size of the unit render textures once, on first use, and keeps it for the process,
 * so a later change of screen height has no effect.
 */
#include "client/server/Constants.h"

#include "platform/engine/App.h"

namespace Krothals {

namespace {

const Constants::TextureSize& renderTextureSize() {
  static const Constants::TextureSize size = [] {
    engine::App* app = engine::App::Current();
    // Without an App the height counts as 0, and the resulting 0 by 0 size is kept too.
    return Constants::RenderTextureSize(app ? app->Facts().ScreenHeight : 0);
  }();
  return size;
}

}  // namespace

Constants::TextureSize Constants::RenderTextureSize(int32_t screenHeight) {
  const float width = static_cast<float>(screenHeight) / 1.1f;
  // Uses the width before truncation: 1080 gives 981.8 and 1227.3, so 981 by 1227, where the
  // truncated width would give 1226.
  const float height = width * 1.25f;
  return {static_cast<int32_t>(width), static_cast<int32_t>(height)};
}

int32_t Constants::RenderTextureWidth() { return renderTextureSize().Width; }
int32_t Constants::RenderTextureHeight() { return renderTextureSize().Height; }

}  // namespace Krothals
