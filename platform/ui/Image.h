#pragma once
// An image: the sprite it shows (none: a plain rectangle in its colour), how it is drawn, and how
// much of it a filled image shows.
//
// SpriteName is what a window draws and tests read; SetSprite keeps it in step with Sprite.
// With AlphaHitTestMinimumThreshold above 0 and a sprite that carries an alpha mask, the image
// takes the pointer only where the sprite's alpha (stretched over the rectangle) reaches the
// threshold; placeholder sprites without a mask hit over the whole rectangle.
#include <memory>
#include <string>

#include "Graphic.h"
#include "platform/engine/Sprite.h"

namespace ui {

class Image : public Graphic {
 public:
  enum class ImageType { Simple, Sliced, Tiled, Filled };
  enum class FillMethod { Horizontal, Vertical, Radial90, Radial180, Radial360 };

  std::string SpriteName;
  std::shared_ptr<const engine::Sprite> Sprite;
  void SetSprite(std::shared_ptr<const engine::Sprite> sprite) {
    SpriteName = sprite ? sprite->Name() : std::string();
    Sprite = std::move(sprite);
    SetVerticesDirty();
  }

  ImageType Type = ImageType::Simple;
  FillMethod Method = FillMethod::Radial360;
  int32_t FillOrigin = 0;
  bool FillClockwise = true;
  bool PreserveAspect = false;
  float AlphaHitTestMinimumThreshold = 0;

  float FillAmount() const { return fillAmount_; }
  // Clamped to [0, 1]; not a number counts as 0.
  void SetFillAmount(float amount) {
    const float clamped = amount >= 0 ? (amount <= 1 ? amount : 1) : 0;
    if (clamped != fillAmount_) SetVerticesDirty();
    fillAmount_ = clamped;
  }

  // The rectangle takes the sprite's size in pixels (one canvas unit per pixel); nothing happens
  // without a sprite or without a RectTransform.
  void SetNativeSize();

  bool IsRaycastLocationValid(Vector2 point, const Rect& rect) const override;

  // Where a simple image draws its sprite inside the rectangle: the whole rectangle, or with
  // PreserveAspect the largest part of it with the sprite's aspect, placed by the pivot.
  // Placeholder sprites fill their textures: no transparent border, UV (0, 0) to (1, 1).
  Rect GetDrawingRect() const;

 protected:
  // One quad over the drawing rectangle, UV (0, 0) to (1, 1), in the colour.
  void OnPopulateMesh(VertexHelper& vh) override;

 private:
  float fillAmount_ = 1;
};

}  // namespace ui
