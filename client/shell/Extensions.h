#pragma once
// Small helpers over engine vectors and colours, UI events and positions, object trees and
// sequences.
#include <algorithm>
#include <climits>
#include <cstdint>
#include <iterator>
#include <optional>
#include <random>
#include <ranges>
#include <string_view>
#include <type_traits>
#include <utility>
#include <vector>

#include "platform/engine/Color.h"
#include "platform/engine/Event.h"
#include "platform/engine/GameObject.h"
#include "platform/engine/Random.h"
#include "platform/engine/Vector3.h"
#include "platform/render/Animator.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/Graphic.h"
#include "platform/ui/Vector2.h"

namespace Krothals {

namespace EngineExtensions {

constexpr ui::Vector2 ToVector2(engine::Vector3 v) { return {v.X, v.Y}; }
constexpr ui::Vector2 ToVector2XZ(engine::Vector3 v) { return {v.X, v.Z}; }
constexpr engine::Vector3 ToVector3XZ(ui::Vector2 v) { return {v.X, 0, v.Y}; }
constexpr engine::Vector3 SetX(engine::Vector3 v, float x) { return {x, v.Y, v.Z}; }
constexpr engine::Vector3 SetY(engine::Vector3 v, float y) { return {v.X, y, v.Z}; }
constexpr engine::Color SetA(engine::Color colour, float a) {
  colour.A = a;
  return colour;
}
// Whether the animator has a parameter of exactly this name.
inline bool ContainsParam(const render::Animator& animator, std::string_view name) { return animator.HasParameter(name); }

}  // namespace EngineExtensions

namespace EngineUIExtensions {

// Drops every listener of the event, then adds `action`.
template <class... Args, class F>
void SetListener(engine::Event<Args...>& event, F&& action) {
  event.Clear();
  event.Add(std::forward<F>(action));
}

// The canvas-local point (from the canvas's centre, in canvas units) of a world point, through the
// main camera's viewport; (0, 0), with an error logged, when there is no main camera.
ui::Vector2 GetLocalPositionFromWorldPosition(const ui::Canvas& canvas, engine::Vector3 worldPosition);

// Sets the alpha of a graphic's colour; returns the graphic.
template <class T>
  requires std::is_base_of_v<ui::Graphic, T>
T& SetA(T& graphic, float alpha) {
  ui::Color colour = graphic.GetColor();
  colour.A = alpha;
  graphic.SetColor(colour);
  return graphic;
}

}  // namespace EngineUIExtensions

namespace SceneObjectExtensions {

// The first descendant (not the object itself) named `name`, ignoring ASCII case, depth first:
// each child before its own children, and those before the child's later siblings. None for no
// object or no name.
engine::GameObject* FindByNameRecursively(const engine::GameObject* object, std::optional<std::string_view> name);
// Sets the layer on the object and every descendant.
void SetLayerRecursively(engine::GameObject& object, int32_t layer);
// The same by layer name (engine/Layers.h); an unknown name is logged and changes nothing.
void SetLayerRecursively(engine::GameObject& object, std::string_view layerName);

template <class T>
T* GetOrAddComponent(engine::GameObject& object) {
  if (T* found = object.GetComponent<T>()) return found;
  return object.AddComponent<T>();
}

}  // namespace SceneObjectExtensions

namespace SequenceExtensions {

// The element with the largest key; of equal keys the first one met. The range must not be empty.
template <class Range, class Key>
auto MaxBy(const Range& sequence, Key key) -> std::ranges::range_value_t<const Range> {
  auto it = std::ranges::begin(sequence);
  auto best = it;
  auto bestKey = key(*it);
  for (++it; it != std::ranges::end(sequence); ++it) {
    auto k = key(*it);
    if (bestKey < k) {
      best = it;
      bestKey = std::move(k);
    }
  }
  return *best;
}

// The element with the smallest key; of equal keys the first one met. Not empty.
template <class Range, class Key>
auto MinBy(const Range& sequence, Key key) -> std::ranges::range_value_t<const Range> {
  auto it = std::ranges::begin(sequence);
  auto best = it;
  auto bestKey = key(*it);
  for (++it; it != std::ranges::end(sequence); ++it) {
    auto k = key(*it);
    if (k < bestKey) {
      best = it;
      bestKey = std::move(k);
    }
  }
  return *best;
}

// The elements of a sequence in random order, each once, drawn lazily: step i draws j from
// [i, count), produces element j and moves element i into slot j. Each call has its own generator.
template <class T>
class RandomOrder {
 public:
  explicit RandomOrder(std::vector<T> buffer, uint64_t seed) : buffer_(std::move(buffer)), generator_(seed) {}

  // The next element, or none once every element has been produced.
  std::optional<T> Next() {
    if (next_ >= buffer_.size()) return std::nullopt;
    std::uniform_int_distribution<size_t> pick(next_, buffer_.size() - 1);
    const size_t j = pick(generator_);
    T produced = std::move(buffer_[j]);
    if (j != next_) buffer_[j] = std::move(buffer_[next_]);
    ++next_;
    return produced;
  }

 private:
  std::vector<T> buffer_;
  std::mt19937_64 generator_;
  size_t next_ = 0;
};

template <class Range>
auto Random(const Range& sequence) {
  using T = std::ranges::range_value_t<const Range>;
  std::vector<T> buffer(std::ranges::begin(sequence), std::ranges::end(sequence));
  std::random_device entropy;
  const uint64_t seed = (static_cast<uint64_t>(entropy()) << 32) ^ entropy();
  return RandomOrder<T>(std::move(buffer), seed);
}

// The same, with the generator seeded from `source` (the engine's random source, or a test's).
template <class Range>
auto Random(const Range& sequence, engine::Random& source) {
  using T = std::ranges::range_value_t<const Range>;
  std::vector<T> buffer(std::ranges::begin(sequence), std::ranges::end(sequence));
  const auto high = static_cast<uint32_t>(source.Range(INT32_MIN, INT32_MAX));
  const auto low = static_cast<uint32_t>(source.Range(INT32_MIN, INT32_MAX));
  return RandomOrder<T>(std::move(buffer), (static_cast<uint64_t>(high) << 32) ^ low);
}

}  // namespace SequenceExtensions

}  // namespace Krothals
