#include "EventSystem.h"

#include <algorithm>
#include <cmath>

#include "Graphic.h"
#include "InputField.h"
#include "Raycaster.h"
#include "RectTransform.h"
#include "platform/engine/Behaviour.h"
#include "platform/engine/GameObject.h"

namespace ui {

namespace {

bool Receives(engine::Component& c) {
  if (!c.GetGameObject().ActiveInHierarchy()) return false;
  engine::Behaviour* b = dynamic_cast<engine::Behaviour*>(&c);
  return !b || b->IsActiveAndEnabled();
}

// The components of `object` that take H now, kept as Refs: a handler may destroy or disable others.
template <class H>
std::vector<engine::Ref<engine::Component>> Takers(const engine::GameObject& object) {
  std::vector<engine::Ref<engine::Component>> found;
  for (int32_t i = 0; i < object.ComponentCount(); ++i) {
    engine::Component* c = object.ComponentAt(i);
    if (dynamic_cast<H*>(c) && Receives(*c)) found.emplace_back(c);
  }
  return found;
}

// The nearest object at or above `object` with a taker of H.
template <class H>
engine::GameObject* Handler(engine::GameObject* object) {
  for (engine::GameObject* o = object; o; o = o->Parent()) {
    if (!Takers<H>(*o).empty()) return o;
  }
  return nullptr;
}

// Sends the event to every taker on `object`; false when there is none.
template <class H, class F>
bool Execute(engine::GameObject* object, F&& call) {
  if (!object) return false;
  const auto takers = Takers<H>(*object);
  for (const auto& ref : takers) {
    engine::Component* c = ref.Get();
    if (c && Receives(*c)) call(*dynamic_cast<H*>(c));
  }
  return !takers.empty();
}

template <class H, class F>
engine::GameObject* ExecuteHierarchy(engine::GameObject* object, F&& call) {
  engine::GameObject* target = Handler<H>(object);
  Execute<H>(target, call);
  return target;
}

engine::GameObject* ObjectUnder(engine::App& app, Vector2 screen) {
  Graphic* hit = Raycaster::Raycast(app, screen);
  return hit ? &hit->GetGameObject() : nullptr;
}

}  // namespace

EventSystem::Active* EventSystem::find(int32_t pointerId) {
  for (Active& a : pointers_) {
    if (a.Data.PointerId == pointerId) return &a;
  }
  return nullptr;
}

const PointerEventData* EventSystem::Pointer(int32_t pointerId) const {
  for (const Active& a : pointers_) {
    if (a.Data.PointerId == pointerId) return &a.Data;
  }
  return nullptr;
}

bool EventSystem::PressedThisFrame(Vector2* where) const {
  const bool pressed = pressFrame_ == app_.Time().FrameCount() && app_.InStep();
  if (pressed && where) *where = pressPosition_;
  return pressed;
}

void EventSystem::PointerDown(int32_t pointerId, Vector2 screen) {
  // A pointer that goes down again without having gone up is released first.
  if (Active* stale = find(pointerId)) PointerUp(pointerId, stale->Data.Position);
  PointerEventData data;
  data.PointerId = pointerId;
  data.Position = screen;
  data.PressPosition = screen;
  pressFrame_ = app_.Time().FrameCount() + (app_.InStep() ? 0 : 1);
  pressPosition_ = screen;
  engine::GameObject* over = ObjectUnder(app_, screen);
  data.PointerCurrentRaycast = over;

  // Focus leaves an input field when the press lands elsewhere.
  if (InputField* field = focused_.Get()) {
    if (!over || !over->IsDescendantOf(field->GetGameObject())) field->DeactivateInputField();
  }

  engine::GameObject* press =
      ExecuteHierarchy<IPointerDownHandler>(over, [&](IPointerDownHandler& h) { h.OnPointerDown(data); });
  if (!press) press = Handler<IPointerClickHandler>(over);
  data.PointerPress = press;
  engine::GameObject* drag = Handler<IDragHandler>(over);
  data.PointerDrag = drag;
  Execute<IInitializePotentialDragHandler>(drag, [&](IInitializePotentialDragHandler& h) { h.OnInitializePotentialDrag(data); });
  // Listed after the handlers ran: they may have reported pointers of their own meanwhile.
  pointers_.push_back(Active{data});
  OnPointer.Invoke(PointerPhase::Down, data);
}

void EventSystem::PointerMove(int32_t pointerId, Vector2 screen) {
  Active* active = find(pointerId);
  if (!active) return;
  PointerEventData data = active->Data;
  data.Delta = screen - data.Position;
  data.Position = screen;
  data.PointerCurrentRaycast = ObjectUnder(app_, screen);
  engine::GameObject* drag = data.PointerDrag.Get();
  if (drag && !data.Dragging) {
    const Vector2 moved = screen - data.PressPosition;
    const float distance = std::sqrt(moved.X * moved.X + moved.Y * moved.Y);
    if (!data.UseDragThreshold || distance >= static_cast<float>(DragThreshold)) {
      Execute<IBeginDragHandler>(drag, [&](IBeginDragHandler& h) { h.OnBeginDrag(data); });
      data.Dragging = true;
      if (engine::GameObject* press = data.PointerPress.Get(); press && press != drag) {
        Execute<IPointerUpHandler>(press, [&](IPointerUpHandler& h) { h.OnPointerUp(data); });
        data.EligibleForClick = false;
        data.PointerPress = nullptr;
      }
    }
  }
  if (data.Dragging && data.PointerDrag) {
    Execute<IDragHandler>(data.PointerDrag.Get(), [&](IDragHandler& h) { h.OnDrag(data); });
  }
  if (Active* again = find(pointerId)) again->Data = data;
  OnPointer.Invoke(PointerPhase::Move, data);
}

void EventSystem::PointerUp(int32_t pointerId, Vector2 screen) {
  Active* active = find(pointerId);
  if (!active) return;
  PointerEventData data = active->Data;
  // Gone from the list first, so that a handler may press the same pointer again.
  std::erase_if(pointers_, [&](const Active& a) { return a.Data.PointerId == pointerId; });
  data.Delta = screen - data.Position;
  data.Position = screen;
  engine::GameObject* over = ObjectUnder(app_, screen);
  data.PointerCurrentRaycast = over;
  engine::GameObject* press = data.PointerPress.Get();
  Execute<IPointerUpHandler>(press, [&](IPointerUpHandler& h) { h.OnPointerUp(data); });
  if (press && data.EligibleForClick && Handler<IPointerClickHandler>(over) == press) {
    lastClick_ = press;
    Execute<IPointerClickHandler>(press, [&](IPointerClickHandler& h) { h.OnPointerClick(data); });
  }
  if (data.Dragging) {
    Execute<IEndDragHandler>(data.PointerDrag.Get(), [&](IEndDragHandler& h) { h.OnEndDrag(data); });
  }
  OnPointer.Invoke(PointerPhase::Up, data);
}

engine::GameObject* EventSystem::Tap(Vector2 screen, int32_t pointerId) {
  lastClick_ = nullptr;
  PointerDown(pointerId, screen);
  PointerUp(pointerId, screen);
  return lastClick_.Get();
}

void EventSystem::Drag(Vector2 from, Vector2 to, int32_t steps, int32_t pointerId) {
  PointerDown(pointerId, from);
  steps = std::max(steps, 1);
  for (int32_t i = 1; i <= steps; ++i) {
    const float t = static_cast<float>(i) / static_cast<float>(steps);
    PointerMove(pointerId, from + (to - from) * t);
  }
  PointerUp(pointerId, to);
}

Vector2 EventSystem::ScreenCenter(const RectTransform& rect) {
  return rect.LocalToScreen(rect.LocalRect().Center());
}

bool EventSystem::Click(const engine::GameObject& widget) {
  const RectTransform* rect = widget.GetComponent<RectTransform>();
  return rect && Tap(ScreenCenter(*rect)) == &widget;
}

void EventSystem::DragBy(const engine::GameObject& widget, Vector2 delta, int32_t steps, int32_t pointerId) {
  const RectTransform* rect = widget.GetComponent<RectTransform>();
  if (!rect) return;
  const Vector2 from = ScreenCenter(*rect);
  Drag(from, from + delta, steps, pointerId);
}

bool EventSystem::TypeText(std::string_view text) {
  InputField* field = focused_.Get();
  return field && field->Type(text);
}

bool EventSystem::Submit() {
  InputField* field = focused_.Get();
  if (!field) return false;
  field->Submit();
  return true;
}

void EventSystem::KeyDown(KeyCode key) { setKey(key, true); }

void EventSystem::KeyUp(KeyCode key) { setKey(key, false); }

bool EventSystem::IsKeyDown(KeyCode key) const {
  const auto index = static_cast<int32_t>(key);
  return index > 0 && index < KeyCodeCount && keys_[static_cast<size_t>(index)];
}

void EventSystem::ReleaseAllKeys() {
  for (int32_t i = 1; i < KeyCodeCount; ++i) setKey(static_cast<KeyCode>(i), false);
}

void EventSystem::setKey(KeyCode key, bool down) {
  const auto index = static_cast<int32_t>(key);
  if (index <= 0 || index >= KeyCodeCount || keys_[static_cast<size_t>(index)] == down) return;
  keys_[static_cast<size_t>(index)] = down;
  OnKey.Invoke(key, down);
}

void EventSystem::setFocused(InputField* field) {
  InputField* old = focused_.Get();
  if (old == field) return;
  focused_ = field;
  if (old) old->DeactivateInputField();
}

void EventSystem::clearFocused(InputField* field) {
  if (focused_.Get() == field) focused_.Reset();
}

}  // namespace ui
