#pragma once
#include <cstdint>
#include <span>

#include "platform/simkit/EntityRef.h"
#include "platform/simkit/FP.h"
#include "platform/simkit/FPVector2.h"
#include "platform/simkit/PhysicsSignals2D.h"
#include "platform/simkit/Transform2D.h"
#include "simulation/model/Train.h"
#include "simulation/specs/RailwayPositionSpec.h"
#include "simulation/systems/SystemMainThread.h"

namespace Sim {

// The train of a Solo match: four cars that run for ever along the map's railway (a closed
// polyline; a rail place is a point index and the fraction along the segment starting there), the
// cargo container one of the back cars may carry (a Character of type Object that drops the Power
// Crown when destroyed) and the cars' hits on the characters they touch.
class TrainSystem final : public SystemMainThread, public simkit::ISignalOnCollisionEnter2D {
 public:
  using Railway = std::span<const RailwayPositionSpec::PositionData>;

  static constexpr const char* prototype = "Resources/DB/Train|EntityPrototype";
  static constexpr int32_t carCount = 4;
  static constexpr simkit::FP moveSpeed = simkit::FP::FromRaw(589824);  // 9 per second
  static constexpr simkit::FP trainSpacing = simkit::FP::FromInt(9);   // between car centres
  static constexpr int32_t damage = 600;
  static constexpr simkit::FP knockbackPower = simkit::FP::FromRaw(4587520);  // 70
  static constexpr simkit::FP ignoreTrainTime = simkit::FP::FromRaw(32768);   // 0.5 s
  // The head car checks for a new container when it leaves a segment starting at a multiple of this.
  static constexpr int32_t containerCheckEvery = 11;
  static constexpr int32_t containerHP = 1000;

  std::string_view Name() const override { return "TrainSystem"; }
  // Solo only: creates the four cars, the head at point 0 and each next one 9 behind.
  void OnInit(Frame& f) override;
  // Moves every car along the rail.
  void Update(Frame& f) override;
  // A car touching a collidable character without IgnoreTrain hurts it and knocks it away.
  void OnCollisionEnter2D(simkit::Frame& f, const simkit::CollisionInfo2D& info) override;

  // The place `offset` along the rail from (index, delta): forward for a positive offset, backward
  // for a negative one. A segment of length 0 or less stops the match.
  static void GetOffsetedRailwayDelta(Railway railway, int32_t index, simkit::FP delta, simkit::FP offset,
                                      int32_t& resultIndex, simkit::FP& resultDelta);
  static simkit::FPVector2 GetOffsetedRailwayPosition(Railway railway, int32_t index, simkit::FP delta, simkit::FP offset);
  // The car's transform from its place: the middle of the rail points half a spacing ahead and
  // behind, turned so that its up vector points from the one behind to the one ahead.
  static void UpdateTrainPosition(Railway railway, const Train& train, simkit::Transform2D& transform);
  // The container chance (two draws from the frame's generator when one is created).
  static void CreateContainer(Frame& f);
  // The frame map's railway (empty without content, map or railway).
  static Railway RailwayOf(const Frame& f);
};

}  // namespace Sim
