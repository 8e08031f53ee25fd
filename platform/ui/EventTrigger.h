#pragma once
// Pointer events of its object as multicast events, for code that listens instead of deriving.
#include "EventHandlers.h"
#include "platform/engine/Behaviour.h"
#include "platform/engine/Event.h"

namespace ui {

class EventTrigger : public engine::Behaviour,
                     public IPointerDownHandler,
                     public IPointerUpHandler,
                     public IPointerClickHandler,
                     public IBeginDragHandler,
                     public IDragHandler,
                     public IEndDragHandler {
 public:
  engine::Event<PointerEventData&> PointerDown;
  engine::Event<PointerEventData&> PointerUp;
  engine::Event<PointerEventData&> PointerClick;
  engine::Event<PointerEventData&> BeginDrag;
  engine::Event<PointerEventData&> Drag;
  engine::Event<PointerEventData&> EndDrag;

  void OnPointerDown(PointerEventData& data) override { PointerDown.Invoke(data); }
  void OnPointerUp(PointerEventData& data) override { PointerUp.Invoke(data); }
  void OnPointerClick(PointerEventData& data) override { PointerClick.Invoke(data); }
  void OnBeginDrag(PointerEventData& data) override { BeginDrag.Invoke(data); }
  void OnDrag(PointerEventData& data) override { Drag.Invoke(data); }
  void OnEndDrag(PointerEventData& data) override { EndDrag.Invoke(data); }
};

}  // namespace ui
