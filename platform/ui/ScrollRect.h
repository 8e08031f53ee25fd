#pragma once
// A scroll view: Content moves inside Viewport (its own rectangle when none) by drags along the
// axes it allows.
//
// The normalized position is, per axis, how far the view has travelled over the content: 0 with
// the content's lower-left edge at the view's, 1 with its upper-right edge at the view's. An axis
// whose content is not larger than the view does not scroll: it reads 1 when the view starts past
// the content's lower edge and 0 otherwise, and setting it moves nothing. A value that is not a
// number is ignored.
//
// MovementType: Unrestricted lets the content go anywhere; Clamped keeps the view on the content;
// Elastic lets a drag pull past the edges and puts the content back on its edge when the drag
// ends (at once: nothing springs over time headless). Setting the normalized position clamps it
// to [0, 1] unless Unrestricted.
#include "EventHandlers.h"
#include "Rect.h"
#include "RectTransform.h"
#include "Vector2.h"
#include "platform/engine/Behaviour.h"
#include "platform/engine/Event.h"
#include "platform/engine/Ref.h"

namespace ui {

class ScrollRect : public engine::Behaviour,
                   public IInitializePotentialDragHandler,
                   public IBeginDragHandler,
                   public IDragHandler,
                   public IEndDragHandler {
 public:
  enum class MovementType { Unrestricted, Elastic, Clamped };

  engine::Ref<RectTransform> Content;
  engine::Ref<RectTransform> Viewport;
  bool Horizontal = true;
  bool Vertical = true;
  MovementType Movement = MovementType::Elastic;
  // Raised with the normalized position whenever the content moves.
  engine::Event<Vector2> OnValueChanged;

  Vector2 NormalizedPosition() const { return {normalized(0), normalized(1)}; }
  void SetNormalizedPosition(Vector2 value);
  float HorizontalNormalizedPosition() const { return normalized(0); }
  void SetHorizontalNormalizedPosition(float value) { setNormalized(0, value); }
  float VerticalNormalizedPosition() const { return normalized(1); }
  void SetVerticalNormalizedPosition(float value) { setNormalized(1, value); }

  // The view's and the content's rectangles in canvas units.
  Rect ViewRect() const;
  Rect ContentRect() const;
  bool Dragging() const { return dragging_; }

  void OnInitializePotentialDrag(PointerEventData&) override {}
  void OnBeginDrag(PointerEventData& data) override;
  void OnDrag(PointerEventData& data) override;
  void OnEndDrag(PointerEventData& data) override;

 private:
  float normalized(int axis) const;
  void setNormalized(int axis, float value);
  // Moves the content's anchored position on one axis; true when it moved.
  bool moveContent(int axis, float anchored);
  // The anchored position that keeps the view on the content along `axis`.
  float clampedAnchored(int axis, float anchored) const;
  bool scrolls(int axis) const { return axis == 0 ? Horizontal : Vertical; }
  void changed();

  bool dragging_ = false;
  Vector2 dragStartPointer;  // canvas units
  Vector2 dragStartContent;  // anchored position
};

}  // namespace ui
