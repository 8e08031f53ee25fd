#include "RoomRules.h"

#include <algorithm>
#include <array>
#include <utility>

namespace rooms {

namespace {

// The types the room protocol stores in a room at its creation: ints, longs, strings, int arrays
// and string arrays.
bool RoomValueTypeUsed(const Value& v) {
  return std::holds_alternative<int32_t>(v) || std::holds_alternative<int64_t>(v) ||
         std::holds_alternative<std::string>(v) || std::holds_alternative<std::vector<int32_t>>(v) ||
         std::holds_alternative<std::vector<std::string>>(v);
}

// Player properties: unit ids and spawn indexes (ints), start points (floats).
bool PlayerValueTypeUsed(const Value& v) { return std::holds_alternative<int32_t>(v) || std::holds_alternative<float>(v); }

// What the master may still write once the room exists: the countdown and the status, as ints.
bool RoomWriteAllowed(const PropertyTable& changes) {
  for (const auto& [key, value] : changes)
    if ((key != "RemainTick" && key != "Status") || !std::holds_alternative<int32_t>(value)) return false;
  return true;
}

}  // namespace

RoomRules::RoomRules(RoomSink& sink, RoomLimits limits) : sink_(sink), limits_(limits) {}

const RoomRecord* RoomRules::RoomOf(PeerId peer) const {
  auto at = where_.find(peer);
  if (at == where_.end()) return nullptr;
  auto room = rooms_.find(at->second.RoomId);
  return room == rooms_.end() ? nullptr : &room->second;
}

int32_t RoomRules::ActorOf(PeerId peer) const {
  auto at = where_.find(peer);
  return at == where_.end() ? 0 : at->second.Actor;
}

RoomRecord* RoomRules::roomOf(PeerId peer, int32_t* actor) {
  auto at = where_.find(peer);
  if (at == where_.end()) return nullptr;
  if (actor != nullptr) *actor = at->second.Actor;
  auto room = rooms_.find(at->second.RoomId);
  return room == rooms_.end() ? nullptr : &room->second;
}

void RoomRules::broadcast(const RoomRecord& room, const RoomReport& report) {
  std::array<PeerId, 256> to;  // a room holds at most 255 players
  size_t n = 0;
  for (const auto& [actor, peer] : room.Members) to[n++] = peer;
  sink_.Reliable(std::span<const PeerId>(to.data(), n), report);
}

void RoomRules::tell(PeerId peer, const RoomReport& report) { sink_.Reliable(std::span<const PeerId>(&peer, 1), report); }

bool RoomRules::matches(const Room& room, const PropertyTable& expected) {
  if (!room.IsOpen || !room.IsVisible || room.PlayerCount() >= room.MaxPlayers) return false;
  for (const auto& [key, value] : expected) {
    if (std::find(room.LobbyKeys.begin(), room.LobbyKeys.end(), key) == room.LobbyKeys.end()) return false;
    const Value* held = room.Properties.Find(key);
    if (held == nullptr || *held != value) return false;
  }
  return true;
}

Verdict RoomRules::JoinRandom(PeerId peer, const PropertyTable& expected) {
  if (InRoom(peer)) return Verdict::Breach;
  RoomRecord* found = nullptr;
  for (auto& [id, room] : rooms_) {
    if (matches(room.State, expected)) {
      found = &room;
      break;
    }
  }
  if (found == nullptr) {
    tell(peer, JoinFailed{false, "no open room matches"});
    return Verdict::Done;
  }
  Player joiner{found->NextActorNumber, {}};
  broadcast(*found, PlayerEntered{joiner});
  enter(peer, *found, false);
  return Verdict::Done;
}

Verdict RoomRules::Create(PeerId peer, const RoomOptions& options) {
  if (InRoom(peer)) return Verdict::Breach;
  if (limits_.Strict) {
    for (const auto& [key, value] : options.Properties)
      if (!RoomValueTypeUsed(value)) return Verdict::Breach;
  }
  if (options.MaxPlayers < 1 || options.MaxPlayers > limits_.MaxPlayers) {
    tell(peer, JoinFailed{true, "max players must be 1 to " + std::to_string(limits_.MaxPlayers)});
    return Verdict::Done;
  }
  if (limits_.MaxRooms > 0 && RoomCount() >= limits_.MaxRooms) {
    tell(peer, JoinFailed{true, "no room for another room"});
    return Verdict::Done;
  }
  const uint64_t id = nextRoomId_++;
  RoomRecord& room = rooms_[id];
  room.Id = id;
  room.State.Name = "room-" + std::to_string(id);
  room.State.MaxPlayers = options.MaxPlayers;
  room.State.Properties = options.Properties;
  room.State.LobbyKeys = options.LobbyKeys;
  enter(peer, room, true);
  sink_.RoomOpened(room);
  return Verdict::Done;
}

void RoomRules::enter(PeerId peer, RoomRecord& room, bool created) {
  Player joiner{room.NextActorNumber++, {}};
  room.State.Players.push_back(joiner);  // actor numbers only grow: the list stays ascending
  room.Members[joiner.ActorNumber] = peer;
  room.PeakPlayers = std::max(room.PeakPlayers, room.State.PlayerCount());
  where_[peer] = Place{room.Id, joiner.ActorNumber};
  tell(peer, JoinOutcome{created, room.Id, room.State, joiner.ActorNumber});
}

bool RoomRules::Leave(PeerId peer) {
  int32_t actor = 0;
  RoomRecord* room = roomOf(peer, &actor);
  where_.erase(peer);
  if (room == nullptr) return false;
  room->Members.erase(actor);
  std::erase_if(room->State.Players, [&](const Player& p) { return p.ActorNumber == actor; });
  if (room->Members.empty()) {
    sink_.RoomClosed(*room);
    rooms_.erase(room->Id);
    return true;
  }
  broadcast(*room, PlayerLeft{actor});
  return true;
}

Verdict RoomRules::SetRoomProperties(PeerId peer, const PropertyTable& changes) {
  int32_t actor = 0;
  RoomRecord* room = roomOf(peer, &actor);
  if (room == nullptr) return Verdict::Dropped;
  if (limits_.Strict) {
    if (room->State.MasterActorNumber() != actor || !RoomWriteAllowed(changes)) return Verdict::Breach;
    if (room->Final) return Verdict::Dropped;
    const Value* status = changes.Find("Status");
    if (status != nullptr && *status == Value(int32_t{2})) room->Final = true;
  }
  room->State.Properties.Merge(changes);
  broadcast(*room, RoomPropertiesChanged{changes});
  return Verdict::Done;
}

Verdict RoomRules::SetPlayerProperties(PeerId peer, int32_t actorNumber, const PropertyTable& changes) {
  int32_t actor = 0;
  RoomRecord* room = roomOf(peer, &actor);
  if (room == nullptr) return Verdict::Dropped;
  const bool allowed = actorNumber == actor || room->State.MasterActorNumber() == actor;
  if (limits_.Strict) {
    if (!allowed) return Verdict::Breach;
    for (const auto& [key, value] : changes)
      if (!PlayerValueTypeUsed(value) || key.size() > MaxPlayerKeyBytes) return Verdict::Breach;
  } else if (!allowed) {
    return Verdict::Dropped;
  }
  auto it = std::find_if(room->State.Players.begin(), room->State.Players.end(),
                         [&](const Player& p) { return p.ActorNumber == actorNumber; });
  if (it == room->State.Players.end()) return Verdict::Dropped;  // left meanwhile
  if (limits_.Strict) {
    PropertyTable merged = it->Properties;
    merged.Merge(changes);
    if (merged.Size() > MaxPlayerKeys) return Verdict::Breach;
  }
  it->Properties.Merge(changes);
  broadcast(*room, PlayerPropertiesChanged{actorNumber, changes});
  return Verdict::Done;
}

Verdict RoomRules::SetRoomOpen(PeerId peer, bool open) {
  int32_t actor = 0;
  RoomRecord* room = roomOf(peer, &actor);
  if (room == nullptr) return Verdict::Dropped;
  if (limits_.Strict) {
    if (room->State.MasterActorNumber() != actor) return Verdict::Breach;
    if (room->Final) return Verdict::Dropped;
  }
  room->State.IsOpen = open;
  broadcast(*room, RoomFlagsChanged{room->State.IsOpen, room->State.IsVisible});
  return Verdict::Done;
}

Verdict RoomRules::SetRoomVisible(PeerId peer, bool visible) {
  RoomRecord* room = roomOf(peer);
  if (room == nullptr) return Verdict::Dropped;
  if (limits_.Strict) return Verdict::Breach;  // the room protocol never hides a room
  room->State.IsVisible = visible;
  broadcast(*room, RoomFlagsChanged{room->State.IsOpen, room->State.IsVisible});
  return Verdict::Done;
}

Verdict RoomRules::RaiseEvent(PeerId peer, uint8_t code, const Value& payload) {
  int32_t actor = 0;
  RoomRecord* room = roomOf(peer, &actor);
  if (room == nullptr) return Verdict::Dropped;
  if (limits_.Strict) {
    const bool known = (code == EmoticonEventCode && std::holds_alternative<int32_t>(payload)) ||
                       (code == SessionEventCode && std::holds_alternative<Bytes>(payload));
    if (!known) return Verdict::Breach;
  }
  broadcast(*room, EventRaised{RoomEvent{code, actor, payload}});
  return Verdict::Done;
}

Verdict RoomRules::SendUnreliable(PeerId peer, int32_t targetActor, std::span<const uint8_t> bytes) {
  int32_t actor = 0;
  RoomRecord* room = roomOf(peer, &actor);
  if (room == nullptr) return Verdict::Dropped;  // may overtake the sender's leave
  if (targetActor == Client::AllOtherPlayers) {
    for (const auto& [other, to] : room->Members)
      if (other != actor) sink_.Unreliable(to, room->Id, actor, bytes);
    return Verdict::Done;
  }
  auto target = room->Members.find(targetActor);
  if (target == room->Members.end()) return Verdict::Dropped;
  sink_.Unreliable(target->second, room->Id, actor, bytes);
  return Verdict::Done;
}

}  // namespace rooms
