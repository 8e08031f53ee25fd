#pragma once
// How a multiplayer session reaches the other peers of its room, without knowing the rooms layer:
// unreliable byte messages to one peer by actor number, reliable announcements to every peer, and
// the room's membership. A transport is serviced by its owner (the rooms client's per-frame call);
// the session only sends into it and drains what has arrived, on the main thread.
#include <cstdint>
#include <span>
#include <vector>

namespace simkit {

struct TransportMessage {
  int32_t Sender = 0;  // actor number the transport received it from
  bool Reliable = false;
  std::vector<uint8_t> Bytes;
};

class InputTransport {
 public:
  virtual ~InputTransport() = default;

  // This peer's actor number in the room.
  virtual int32_t LocalActor() const = 0;
  // Actor numbers of the other peers present now, ascending.
  virtual std::vector<int32_t> Peers() const = 0;
  // Unreliable: may be lost, duplicated or reordered. A message to an actor not present is dropped.
  virtual void Send(int32_t actor, std::span<const uint8_t> message) = 0;
  // Reliable, in order per sender, to every other peer present.
  virtual void Announce(std::span<const uint8_t> message) = 0;
  // Takes the next message that has arrived into `out`; false when there is none.
  virtual bool Receive(TransportMessage& out) = 0;
  // Leaves the room; afterwards nothing is sent or received.
  virtual void Disconnect() = 0;
  virtual bool Connected() const = 0;
};

}  // namespace simkit
