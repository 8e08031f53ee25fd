#include "KitComponents.h"

#include "ComponentRegistry.h"
#include "NavMeshPathfinder.h"
#include "PhysicsBody2D.h"
#include "PhysicsCallbacks2D.h"
#include "PhysicsCollider2D.h"
#include "PhysicsScene2D.h"
#include "PhysicsSignals2D.h"
#include "SignalRegistry.h"
#include "Transform2D.h"
#include "View.h"

namespace simkit {

void RegisterKitComponents() {
  auto& registry = ComponentRegistry::Instance();
  registry.RegisterComponent<Transform2D>("Transform2D");
  registry.RegisterComponent<PhysicsBody2D>("PhysicsBody2D");
  registry.RegisterComponent<PhysicsCollider2D>("PhysicsCollider2D");
  registry.RegisterComponent<PhysicsCallbacks2D>("PhysicsCallbacks2D");
  registry.RegisterComponent<NavMeshPathfinder>("NavMeshPathfinder");
  registry.RegisterComponent<View>("View");
  registry.RegisterListElement<PhysicsContact2D>("PhysicsContact2D");
  RegisterSignal<ISignalOnTriggerEnter2D>();
  RegisterSignal<ISignalOnCollisionEnter2D>();
}

}  // namespace simkit
