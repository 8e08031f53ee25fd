#pragma once
// The lobbed path of curve skills and its landing ring. The path is a band of 32 vertex pairs from
// the player to the ray distance along the aim, its heights those of the lobbed projectile's view
// (height 1 at launch, 0 on landing after the flight time), opaque in the middle and transparent
// at both ends. The ring (radius 0.5 to 1, fading inwards) sits at the landing point, scaled to
// the marker size.
#include <cstdint>
#include <memory>

#include "AimingGuide.h"
#include "client/shell/PathAttribute.h"
#include "platform/engine/Ref.h"
#include "platform/render/Mesh.h"
#include "platform/render/Renderer.h"
#include "simulation/model/Enums.h"

namespace Krothals {

class CurveAimingGuide : public AimingGuide {
 public:
  static constexpr PathAttribute<CurveAimingGuide> TemplatePath{"Prefabs/Game/CurveAimingGuide"};
  static constexpr int32_t kPathSteps = 32;
  static constexpr int32_t kRingSteps = 32;

  // Authored: the path's and the ring's filters, each on its own child of the guide.
  engine::Ref<render::MeshFilter> CurveMeshFilter;
  engine::Ref<render::MeshFilter> CircleMeshFilter;
  // Set by the touch input from the skill's projectile spec (floats of its values).
  Sim::ProjectileType ProjectileType = Sim::ProjectileType::Straight;
  float ProjectileSpeed = 0;
  float ProjectileLifetime = 0;

  // d = the ray distance; the path is rebuilt for (d, FlightTime(d)) and gets local position (0,
  // AimingGuideHeight, 0), scale 1 and the aim's world rotation; the ring goes to (d sin angle,
  // AimingGuideHeight, d cos angle) with scale (MeterBaseAsFloat x size, 1, same).
  void Reposition(Sim::Frame& frame, float angle, float distance, float size) override;

  // d / (ProjectileSpeed x MeterBaseAsFloat) for CurveBySpeed, ProjectileLifetime for
  // CurveByLifeTime, 1 for any other type.
  float FlightTime(float distance) const;

  const std::shared_ptr<render::Mesh>& CircleMesh() const { return circleMesh; }
  const std::shared_ptr<render::Mesh>& CurveMesh() const { return curveMesh; }

  // The ring: 64 vertices (rim, inner) per step, 192 triangle indices.
  static void BuildCircleMesh(render::Mesh& mesh);
  // Clears `mesh` and fills it with the path of length `distance` and flight time `flightTime`
  // (64 vertices, 62 triangles); left empty unless the distance is finite, the flight time
  // positive and finite and every height finite, so no vertex is ever NaN.
  static void BuildCurveMesh(render::Mesh& mesh, float distance, float flightTime);
  static void BuildTemplate(engine::GameObject& root);

 protected:
  void Awake() override;
  void OnDestroy() override;

 private:
  std::shared_ptr<render::Mesh> circleMesh;
  std::shared_ptr<render::Mesh> curveMesh;
};

}  // namespace Krothals
