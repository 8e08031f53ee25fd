/*
 * Converts an Input to and from bits through one Serialize routine, whose stream decides the
 * direction, so Write and Read share a single field order.
 */
#include "simulation/model/Input.h"

namespace Sim {

namespace {

void SerializeButton(simkit::Button& button, simkit::BitStream& stream) {
  bool down = button.IsDown();
  stream.Serialize(down);
  // When writing, the button keeps its frame numbers.
  if (stream.Reading()) button = down ? simkit::Button{0, 1, 1} : simkit::Button{1, 0, 1};
}

}  // namespace

void Input::Serialize(Input& record, simkit::BitStream& stream) {
  stream.Serialize(record.FireState);
  stream.Serialize(record.FireAngle);
  stream.Serialize(record.FireMagnitude);
  SerializeButton(record.Fire, stream);
  SerializeButton(record.HealKit, stream);
  stream.Serialize(record.MovementVector);
}

void Input::Write(simkit::BitStream& stream, const Input& input) {
  // Serialize needs a mutable record, so the const input is copied.
  Input copy = input;
  Serialize(copy, stream);
}

Input Input::Read(simkit::BitStream& stream) {
  Input input;
  Serialize(input, stream);
  return input;
}

}  // namespace Sim
