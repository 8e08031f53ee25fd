#pragma once
// The kit's own components, signals and heap-list types: Transform2D, PhysicsBody2D,
// PhysicsCollider2D, PhysicsCallbacks2D, NavMeshPathfinder and View; the trigger and collision signals;
// the physics contact list. A game registers them first, before its own components, once per
// process (the call is idempotent).
namespace simkit {

void RegisterKitComponents();

}  // namespace simkit
