#pragma once
// A client's view of a room and its players, as it last received them. Every field changes only
// when a report from the room reaches the client (inside Client::Service), never when the client
// itself asks for a change (Client::ForgetLocalPlayerProperties, a local clear, aside).
#include <cstdint>
#include <string>
#include <vector>

#include "PropertyTable.h"

namespace rooms {

struct Player {
  // Unique within the room and never reused there; the first player is 1.
  int32_t ActorNumber = 0;
  PropertyTable Properties;
};

struct Room {
  std::string Name;
  int32_t MaxPlayers = 0;
  bool IsOpen = true;     // false: nobody can join any more
  bool IsVisible = true;  // false: random joins never find the room
  PropertyTable Properties;
  std::vector<std::string> LobbyKeys;  // keys a random join matches on
  std::vector<Player> Players;         // ascending actor number (the room's order)

  int32_t PlayerCount() const { return static_cast<int32_t>(Players.size()); }
  // The master client: the lowest actor number present, 0 in an empty room.
  int32_t MasterActorNumber() const { return Players.empty() ? 0 : Players.front().ActorNumber; }
  const Player* FindPlayer(int32_t actorNumber) const {
    for (const Player& p : Players)
      if (p.ActorNumber == actorNumber) return &p;
    return nullptr;
  }
};

// What a new room starts with. The cloud names the room.
struct RoomOptions {
  int32_t MaxPlayers = 0;  // 1 to 255
  PropertyTable Properties;
  std::vector<std::string> LobbyKeys;
};

}  // namespace rooms
