#pragma once
// The session's InputTransport over a rooms client: unreliable messages are the client's
// unreliable messages, announcements are reliable room events of code AnnouncementCode carrying
// the bytes, the peers are the other players of the client's room. What arrives is queued by the
// client's listener calls (inside the owner's per-frame Service) and drained by the session.
#include <cstdint>
#include <deque>
#include <span>
#include <vector>

#include "platform/rooms/Client.h"
#include "platform/simkit/InputTransport.h"

namespace netplay {

class RoomsInputTransport final : public simkit::InputTransport, private rooms::ClientListener {
 public:
  // The room event code of the session's announcements; the game's own events use other codes.
  static constexpr uint8_t AnnouncementCode = 200;

  // The client must outlive the transport.
  explicit RoomsInputTransport(rooms::Client& client);
  ~RoomsInputTransport() override;
  RoomsInputTransport(const RoomsInputTransport&) = delete;
  RoomsInputTransport& operator=(const RoomsInputTransport&) = delete;

  int32_t LocalActor() const override { return client_.LocalActorNumber(); }
  std::vector<int32_t> Peers() const override;
  void Send(int32_t actor, std::span<const uint8_t> message) override;
  void Announce(std::span<const uint8_t> message) override;
  bool Receive(simkit::TransportMessage& out) override;
  void Disconnect() override;
  bool Connected() const override { return client_.InRoom(); }

 private:
  void OnUnreliableMessage(int32_t sender, std::span<const uint8_t> bytes) override;
  void OnEvent(const rooms::RoomEvent& event) override;

  rooms::Client& client_;
  std::deque<simkit::TransportMessage> inbox_;
};

}  // namespace netplay
