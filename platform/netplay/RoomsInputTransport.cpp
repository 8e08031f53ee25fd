#include "platform/netplay/RoomsInputTransport.h"

#include <variant>

namespace netplay {

RoomsInputTransport::RoomsInputTransport(rooms::Client& client) : client_(client) { client_.AddListener(*this); }

RoomsInputTransport::~RoomsInputTransport() { client_.RemoveListener(*this); }

std::vector<int32_t> RoomsInputTransport::Peers() const {
  std::vector<int32_t> peers;
  const rooms::Room* room = client_.CurrentRoom();
  if (!room) return peers;
  const int32_t self = client_.LocalActorNumber();
  for (const rooms::Player& p : room->Players)  // ascending actor number
    if (p.ActorNumber != self) peers.push_back(p.ActorNumber);
  return peers;
}

void RoomsInputTransport::Send(int32_t actor, std::span<const uint8_t> message) {
  // Target 0 would mean every other player: never send to it by accident.
  if (actor == rooms::Client::AllOtherPlayers || !client_.InRoom()) return;
  client_.SendUnreliable(message, actor);
}

void RoomsInputTransport::Announce(std::span<const uint8_t> message) {
  if (!client_.InRoom()) return;
  client_.RaiseEvent(AnnouncementCode, rooms::Value(rooms::Bytes(message.begin(), message.end())));
}

bool RoomsInputTransport::Receive(simkit::TransportMessage& out) {
  if (inbox_.empty()) return false;
  out = std::move(inbox_.front());
  inbox_.pop_front();
  return true;
}

void RoomsInputTransport::Disconnect() {
  inbox_.clear();
  if (client_.IsConnected()) client_.Disconnect();
}

void RoomsInputTransport::OnUnreliableMessage(int32_t sender, std::span<const uint8_t> bytes) {
  inbox_.push_back({sender, false, {bytes.begin(), bytes.end()}});
}

void RoomsInputTransport::OnEvent(const rooms::RoomEvent& event) {
  // Room events reach the sender too; its own announcements are not news to it.
  if (event.Code != AnnouncementCode || event.SenderActorNumber == client_.LocalActorNumber()) return;
  const auto* bytes = std::get_if<rooms::Bytes>(&event.Payload);
  if (!bytes) return;
  inbox_.push_back({event.SenderActorNumber, true, *bytes});
}

}  // namespace netplay
