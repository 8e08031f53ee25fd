#pragma once
// Runs a match's systems over a frame: start-up, then one tick at a time. The frame number the
// rules see during tick k (counted from 1) is k; start-up runs at frame number 0.
#include <cstdint>
#include <functional>

#include "AssetRef.h"
#include "FP.h"
#include "FrameContext.h"

namespace simkit {

struct StartParameters {
  int32_t Seed = 0;
  AssetRefMap Map;
  FP DeltaTime = FP::FromRaw(1092);
};

class Simulation {
 public:
  explicit Simulation(FrameContext& context) : context_(context) {}

  // Enables every system, writes the map and the tick length, seeds the frame's random generator
  // exactly as RNGSession::FromSeed(seed), then runs every system's OnInit in list order.
  void Start(Frame& frame, const StartParameters& parameters);
  // One tick: the previous tick's events are given back, the frame number goes up, the context's
  // per-tick scratch memory is rewound, `beforeSystems` runs (the session stores the tick's inputs
  // and players' records there), each enabled system updates, destroyed entities' slots are freed.
  // The tick's events stay in the frame's RaisedEvents() until the next Step.
  void Step(Frame& frame, const std::function<void(Frame&)>& beforeSystems = {});

 private:
  FrameContext& context_;
};

}  // namespace simkit
