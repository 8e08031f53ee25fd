#include "Random.h"

#include <algorithm>
#include <limits>

namespace engine {

namespace {

uint64_t EntropySeed() {
  std::random_device device;
  return (static_cast<uint64_t>(device()) << 32) ^ static_cast<uint64_t>(device());
}

}  // namespace

Random::Random() : engine(EntropySeed()) {}

Random::Random(uint64_t seed) : engine(seed) {}

void Random::Seed(uint64_t seed) {
  engine.seed(seed);
  script.clear();
}

uint64_t Random::Next() { return engine(); }

int32_t Random::Range(int32_t min, int32_t max) {
  if (min >= max) return min;
  if (!script.empty()) {
    const double value = script.front();
    script.pop_front();
    return static_cast<int32_t>(value);
  }
  // Rejection sampling keeps every value of the span equally likely: draws at or above the
  // largest multiple of the span are thrown away.
  const uint64_t span = static_cast<uint64_t>(static_cast<int64_t>(max) - min);  // 1 .. 2^32 - 1
  const uint64_t limit =
      std::numeric_limits<uint64_t>::max() - std::numeric_limits<uint64_t>::max() % span;
  uint64_t draw = Next();
  while (draw >= limit) draw = Next();
  return static_cast<int32_t>(static_cast<int64_t>(min) + static_cast<int64_t>(draw % span));
}

float Random::Value() {
  if (!script.empty()) {
    const double value = script.front();
    script.pop_front();
    return static_cast<float>(value);
  }
  // 24 bits fill a float's significand; dividing by 2^24 - 1 reaches 1 exactly.
  constexpr uint32_t Top = (1u << 24) - 1;
  return static_cast<float>(Next() >> 40) / static_cast<float>(Top);
}

float Random::Range(float min, float max) {
  if (min == max) return min;
  if (!script.empty()) return Value();
  const float t = Value();
  const float value = min + (max - min) * t;
  // Rounding of the product may step just past an end.
  return std::clamp(value, std::min(min, max), std::max(min, max));
}

void Random::Script(std::initializer_list<double> values) {
  script.insert(script.end(), values.begin(), values.end());
}

Random& Random::Shared() {
  static Random shared;
  return shared;
}

}  // namespace engine
