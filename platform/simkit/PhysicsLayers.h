#pragma once
// The collision layers of the match's colliders (0 to 31), their names and the default layer
// matrix, which says which layers' colliders make contacts and which block each other's bodies.
//
// Default matrix (symmetric; any pair not listed never pairs):
//   Character 8      with High Obstacle 11, Car 12, Blocker 16
//   Projectile 17    with Character 8, High Obstacle 11, Car 12, Blocker 16
//   Mine 18          with Character 8
// Water 4, Bush 10, Item 14, Building 15 and No Collision 19 pair with nothing: they are areas and
// pick-ups that rules find by queries. A body is pushed out of the solid colliders of the blocking
// layers (High Obstacle 11 and Blocker 16) that its layer pairs with.
#include <cstdint>
#include <string_view>

namespace simkit {

class Frame;

namespace PhysicsLayers {

inline constexpr int32_t Count = 32;

inline constexpr int32_t Default = 0;
inline constexpr int32_t Water = 4;
inline constexpr int32_t Character = 8;
inline constexpr int32_t Bush = 10;
inline constexpr int32_t HighObstacle = 11;  // walls, closed doors, the head car of a train
inline constexpr int32_t Car = 12;           // train cars without cargo
inline constexpr int32_t Item = 14;
inline constexpr int32_t Building = 15;
inline constexpr int32_t Blocker = 16;  // cargo containers and low blockers
inline constexpr int32_t Projectile = 17;
inline constexpr int32_t Mine = 18;
inline constexpr int32_t NoCollision = 19;

inline constexpr uint32_t BlockingMask = (1u << HighObstacle) | (1u << Blocker);

// The layer's name ("High Obstacle" for 11); empty for a layer without one.
std::string_view NameOf(int32_t layer);
// The layer with this name, or -1.
int32_t IndexOf(std::string_view name);
// 1 << IndexOf(name), or 0 for an unknown name.
uint32_t MaskOf(std::string_view name);

// The layers that the default matrix pairs with `layer` (0 for a layer outside 0..31).
uint32_t DefaultCollisionMask(int32_t layer);

// The frame's matrix: the default until SetCollides changes it; the matrix lives in the frame's
// physics settings, so it is copied, serialized and rolled back with the frame.
uint32_t CollisionMask(const Frame& frame, int32_t layer);
bool Collides(const Frame& frame, int32_t a, int32_t b);
void SetCollides(Frame& frame, int32_t a, int32_t b, bool collide);

}  // namespace PhysicsLayers
}  // namespace simkit
