#pragma once
// Pointer events and the interfaces of the components that receive them (EventSystem.h).
//
// A component takes an event by deriving from its interface. An event goes to the nearest object,
// from the one under the pointer up through its parents, that has a component taking it (an
// enabled behaviour on an active object, or a plain component), and there to every such component.
#include <cstdint>

#include "Vector2.h"
#include "platform/engine/GameObject.h"
#include "platform/engine/Ref.h"

namespace ui {

// One pointer (a touch or the mouse) from its press to its release. Positions are screen pixels
// from the lower-left corner.
struct PointerEventData {
  int32_t PointerId = 0;
  Vector2 Position;       // now
  Vector2 PressPosition;  // where it went down
  Vector2 Delta;          // since the previous event of this pointer
  bool Dragging = false;
  // Whether a drag waits until the pointer has moved the event system's drag threshold from where
  // it went down; a drag handler may turn it off in OnInitializePotentialDrag.
  bool UseDragThreshold = true;
  bool EligibleForClick = true;
  engine::Ref<engine::GameObject> PointerCurrentRaycast;  // the object hit under the pointer
  engine::Ref<engine::GameObject> PointerPress;           // the object that took the press
  engine::Ref<engine::GameObject> PointerDrag;            // the object that takes the drag
};

class IPointerDownHandler {
 public:
  virtual ~IPointerDownHandler() = default;
  virtual void OnPointerDown(PointerEventData& data) = 0;
};
class IPointerUpHandler {
 public:
  virtual ~IPointerUpHandler() = default;
  virtual void OnPointerUp(PointerEventData& data) = 0;
};
class IPointerClickHandler {
 public:
  virtual ~IPointerClickHandler() = default;
  virtual void OnPointerClick(PointerEventData& data) = 0;
};
// Told on the press, before any drag, by the object that would take the drag.
class IInitializePotentialDragHandler {
 public:
  virtual ~IInitializePotentialDragHandler() = default;
  virtual void OnInitializePotentialDrag(PointerEventData& data) = 0;
};
class IBeginDragHandler {
 public:
  virtual ~IBeginDragHandler() = default;
  virtual void OnBeginDrag(PointerEventData& data) = 0;
};
class IDragHandler {
 public:
  virtual ~IDragHandler() = default;
  virtual void OnDrag(PointerEventData& data) = 0;
};
class IEndDragHandler {
 public:
  virtual ~IEndDragHandler() = default;
  virtual void OnEndDrag(PointerEventData& data) = 0;
};

}  // namespace ui
