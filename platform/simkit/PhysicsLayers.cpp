#include "PhysicsLayers.h"

#include <array>

#include "PhysicsScene2D.h"

namespace simkit::PhysicsLayers {

namespace {

constexpr std::array<std::string_view, Count> kNames = [] {
  std::array<std::string_view, Count> n{};
  n[Default] = "Default";
  n[Water] = "Water";
  n[Character] = "Character";
  n[Bush] = "Bush";
  n[HighObstacle] = "High Obstacle";
  n[Car] = "Car";
  n[Item] = "Item";
  n[Building] = "Building";
  n[Blocker] = "Blocker";
  n[Projectile] = "Projectile";
  n[Mine] = "Mine";
  n[NoCollision] = "No Collision";
  return n;
}();

constexpr uint32_t Bit(int32_t layer) { return 1u << layer; }

constexpr std::array<uint32_t, Count> kDefaultMatrix = [] {
  std::array<uint32_t, Count> m{};
  auto pair = [&m](int32_t a, int32_t b) {
    m[static_cast<size_t>(a)] |= Bit(b);
    m[static_cast<size_t>(b)] |= Bit(a);
  };
  pair(Character, HighObstacle);
  pair(Character, Car);
  pair(Character, Blocker);
  pair(Projectile, Character);
  pair(Projectile, HighObstacle);
  pair(Projectile, Car);
  pair(Projectile, Blocker);
  pair(Mine, Character);
  return m;
}();

bool InRange(int32_t layer) { return layer >= 0 && layer < Count; }

uint32_t StoredMask(const PhysicsSceneSettings& s, int32_t layer) {
  const int64_t word = s.Words[2 + layer / 2];
  return static_cast<uint32_t>(static_cast<uint64_t>(word) >> (32 * (layer & 1)));
}

void StoreMask(PhysicsSceneSettings& s, int32_t layer, uint32_t mask) {
  auto word = static_cast<uint64_t>(s.Words[2 + layer / 2]);
  const int shift = 32 * (layer & 1);
  word = (word & ~(uint64_t{0xffffffff} << shift)) | (uint64_t{mask} << shift);
  s.Words[2 + layer / 2] = static_cast<int64_t>(word);
}

}  // namespace

std::string_view NameOf(int32_t layer) { return InRange(layer) ? kNames[static_cast<size_t>(layer)] : std::string_view{}; }

int32_t IndexOf(std::string_view name) {
  if (name.empty()) return -1;
  for (int32_t i = 0; i < Count; ++i) {
    if (kNames[static_cast<size_t>(i)] == name) return i;
  }
  return -1;
}

uint32_t MaskOf(std::string_view name) {
  const int32_t i = IndexOf(name);
  return i < 0 ? 0 : Bit(i);
}

uint32_t DefaultCollisionMask(int32_t layer) { return InRange(layer) ? kDefaultMatrix[static_cast<size_t>(layer)] : 0; }

uint32_t CollisionMask(const Frame& frame, int32_t layer) {
  if (!InRange(layer)) return 0;
  const PhysicsSceneSettings& s = PhysicsScene2D::Settings(frame);
  return (s.Words[1] & 1) ? StoredMask(s, layer) : DefaultCollisionMask(layer);
}

bool Collides(const Frame& frame, int32_t a, int32_t b) { return InRange(b) && (CollisionMask(frame, a) & Bit(b)) != 0; }

void SetCollides(Frame& frame, int32_t a, int32_t b, bool collide) {
  if (!InRange(a) || !InRange(b)) return;
  PhysicsSceneSettings& s = PhysicsScene2D::Settings(frame);
  if (!(s.Words[1] & 1)) {
    for (int32_t i = 0; i < Count; ++i) StoreMask(s, i, DefaultCollisionMask(i));
    s.Words[1] |= 1;
  }
  auto set = [&](int32_t x, int32_t y) {
    const uint32_t m = StoredMask(s, x);
    StoreMask(s, x, collide ? (m | Bit(y)) : (m & ~Bit(y)));
  };
  set(a, b);
  set(b, a);
}

}  // namespace simkit::PhysicsLayers
