/*
 * Spins an object by composing a small turn each frame: Speed 5, Euler.Y 10 and 0.02 seconds give
 * 1 degree.
 */
#include "Rotater2.h"

#include "platform/engine/App.h"
#include "platform/engine/GameObject.h"
#include "platform/engine/Quaternion.h"

namespace Krothals {

void Rotater2::Update() {
  engine::GameObject& object = GetGameObject();
  const float step = static_cast<float>(GetApp().Time().DeltaTime()) * Speed;
  object.SetLocalRotation(object.LocalRotation() * engine::Quaternion::Euler(Euler * step));
}

}  // namespace Krothals
