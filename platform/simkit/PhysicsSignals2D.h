#pragma once
// The physics step's contact-start signals, raised by PhysicsSystem2D (kit system 1) to every
// enabled system that implements them, in system order, before the game's systems of the tick run.
//
// A contact starts when two colliders whose layers the matrix pairs overlap (touching counts) after
// a step's movement and did not after the previous step. Each start is delivered once to each side
// that asks for it through its PhysicsCallbacks2D flags: OnTriggerEnter2D when either collider is a
// trigger, OnCollisionEnter2D when both are solid. Deliveries go in ascending index of the asking
// entity; for one entity, map statics (by index) before entities (by index). A start whose entity
// or other entity an earlier handler of the step destroyed, stripped of its collider, or moved to
// a layer that no longer pairs, is dropped.
#include <cstdint>

#include "EntityRef.h"

namespace simkit {

class Frame;

struct ContactInfo2D {
  // The entity that asked for the signal.
  EntityRef Entity;
  // The other entity; none when the other collider is a map static.
  EntityRef Other;
  // The other collider's index in Map::StaticColliders; -1 for an entity.
  int32_t StaticIndex = -1;
  // The other collider's layer when the signal is raised.
  int32_t OtherLayer = 0;
  bool IsStatic = false;
};
using TriggerInfo2D = ContactInfo2D;
using CollisionInfo2D = ContactInfo2D;

class ISignalOnTriggerEnter2D {
 public:
  virtual ~ISignalOnTriggerEnter2D() = default;
  virtual void OnTriggerEnter2D(Frame& frame, const TriggerInfo2D& info) = 0;
};

class ISignalOnCollisionEnter2D {
 public:
  virtual ~ISignalOnCollisionEnter2D() = default;
  virtual void OnCollisionEnter2D(Frame& frame, const CollisionInfo2D& info) = 0;
};

}  // namespace simkit
