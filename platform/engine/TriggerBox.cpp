#include "TriggerBox.h"

#include <algorithm>

#include "GameObject.h"

namespace engine {

namespace {

bool Receives(Component& c) {
  if (!c.GetGameObject().ActiveInHierarchy()) return false;
  Behaviour* b = dynamic_cast<Behaviour*>(&c);
  return !b || b->IsActiveAndEnabled();
}

}  // namespace

void TriggerBox::WorldBounds(Vector3& min, Vector3& max) const {
  const GameObject& object = GetGameObject();
  const Vector3 half = Size * 0.5f;
  for (int i = 0; i < 8; ++i) {
    const Vector3 local{Center.X + ((i & 1) ? half.X : -half.X), Center.Y + ((i & 2) ? half.Y : -half.Y),
                        Center.Z + ((i & 4) ? half.Z : -half.Z)};
    const Vector3 p = object.TransformPoint(local);
    if (i == 0) {
      min = max = p;
      continue;
    }
    min = {std::min(min.X, p.X), std::min(min.Y, p.Y), std::min(min.Z, p.Z)};
    max = {std::max(max.X, p.X), std::max(max.Y, p.Y), std::max(max.Z, p.Z)};
  }
}

std::vector<TriggerBox*> TriggerBox::Overlapping() const {
  std::vector<TriggerBox*> found;
  for (const auto& pair : TriggerWorld::Of(GetApp()).pairs_) {
    TriggerBox* a = pair.A.Get();
    TriggerBox* b = pair.B.Get();
    if (!a || !b) continue;
    if (a == this) found.push_back(b);
    if (b == this) found.push_back(a);
  }
  return found;
}

void TriggerBox::OnEnable() { TriggerWorld::Of(GetApp()).add(*this); }

void TriggerBox::OnDisable() { TriggerWorld::Of(GetApp()).remove(*this); }

void TriggerWorld::add(TriggerBox& box) {
  for (const auto& b : boxes_) {
    if (b.Get() == &box) return;
  }
  boxes_.emplace_back(&box);
}

void TriggerWorld::remove(TriggerBox& box) {
  std::erase_if(boxes_, [&](const Ref<TriggerBox>& b) { return !b || b.Get() == &box; });
  // The pairs go first, so that a handler that asks sees the box gone.
  std::vector<Ref<TriggerBox>> left;
  std::erase_if(pairs_, [&](const Pair& p) {
    if (p.A.Get() == &box) left.push_back(p.B);
    else if (p.B.Get() == &box) left.push_back(p.A);
    else return false;
    return true;
  });
  for (const auto& other : left) {
    if (TriggerBox* o = other.Get()) notify(*o, box, false);
  }
}

bool TriggerWorld::overlaps(const Bounds& a, const Bounds& b) {
  return a.Min.X < b.Max.X && b.Min.X < a.Max.X && a.Min.Y < b.Max.Y && b.Min.Y < a.Max.Y && a.Min.Z < b.Max.Z &&
         b.Min.Z < a.Max.Z;
}

void TriggerWorld::notify(TriggerBox& at, TriggerBox& other, bool entered) {
  // Kept as Refs: a handler may destroy or disable the others.
  const GameObject& object = at.GetGameObject();
  std::vector<Ref<Component>> takers;
  for (int32_t i = 0; i < object.ComponentCount(); ++i) {
    Component* c = object.ComponentAt(i);
    if (dynamic_cast<TriggerHandler*>(c) && Receives(*c)) takers.emplace_back(c);
  }
  Ref<TriggerBox> otherRef(&other);
  for (const auto& ref : takers) {
    Component* c = ref.Get();
    if (!c || !Receives(*c) || !otherRef) continue;
    auto* handler = dynamic_cast<TriggerHandler*>(c);
    if (entered)
      handler->OnTriggerEnter(other);
    else
      handler->OnTriggerExit(other);
  }
}

void TriggerWorld::AfterUpdate() {
  std::erase_if(boxes_, [](const Ref<TriggerBox>& b) { return !b; });
  std::erase_if(pairs_, [](const Pair& p) { return !p.A || !p.B; });
  // Registration order, so that the notices come in a fixed order.
  const std::vector<Ref<TriggerBox>> boxes = boxes_;
  // Each box's bounds once, then every pair.
  bounds_.resize(boxes.size());
  for (size_t i = 0; i < boxes.size(); ++i) boxes[i]->WorldBounds(bounds_[i].Min, bounds_[i].Max);
  std::vector<Pair> now;
  for (size_t i = 0; i < boxes.size(); ++i) {
    for (size_t j = i + 1; j < boxes.size(); ++j) {
      TriggerBox* a = boxes[i].Get();
      TriggerBox* b = boxes[j].Get();
      if (&a->GetGameObject() == &b->GetGameObject()) continue;
      if (overlaps(bounds_[i], bounds_[j])) now.push_back({a, b});
    }
  }
  auto has = [](const std::vector<Pair>& list, const Pair& p) {
    return std::any_of(list.begin(), list.end(), [&](const Pair& q) {
      return (q.A.Get() == p.A.Get() && q.B.Get() == p.B.Get()) || (q.A.Get() == p.B.Get() && q.B.Get() == p.A.Get());
    });
  };
  const std::vector<Pair> before = pairs_;
  pairs_ = now;
  for (const Pair& p : before) {
    if (has(now, p)) continue;
    if (p.A && p.B) notify(*p.A.Get(), *p.B.Get(), false);
    if (p.A && p.B) notify(*p.B.Get(), *p.A.Get(), false);
  }
  // A pair a handler ended meanwhile (a box disabled) has had its exit already.
  for (const Pair& p : now) {
    if (has(before, p)) continue;
    if (p.A && p.B && has(pairs_, p)) notify(*p.A.Get(), *p.B.Get(), true);
    if (p.A && p.B && has(pairs_, p)) notify(*p.B.Get(), *p.A.Get(), true);
  }
}

}  // namespace engine
