#pragma once
// Typed access to the custom properties of a room or a player, as this client last received them,
// and one-key sets through the client. A set changes the local copy only when the room reports it
// back (to every player, the setter included).
#include <string>
#include <string_view>

#include "platform/rooms/Client.h"
#include "platform/rooms/Room.h"

namespace Krothals::RoomPropertyExtensions {

// The value under `key` when present and a T; otherwise T{} (0, 0.0, empty). None reads as T{}.
template <class T>
T GetCustomProperties(const rooms::Room* room, std::string_view key) {
  return room ? room->Properties.Get<T>(key) : T{};
}
template <class T>
T GetCustomProperties(const rooms::Player* player, std::string_view key) {
  return player ? player->Properties.Get<T>(key) : T{};
}

// True and the value when present and a T; otherwise false and T{}.
template <class T>
bool TryGetCustomProperties(const rooms::Room* room, std::string_view key, T& value) {
  if (!room) {
    value = T{};
    return false;
  }
  return room->Properties.TryGet(key, value);
}
template <class T>
bool TryGetCustomProperties(const rooms::Player* player, std::string_view key, T& value) {
  if (!player) {
    value = T{};
    return false;
  }
  return player->Properties.TryGet(key, value);
}

// Sends the one-key table (no expected values); false when the client refused to send it.
template <class T>
bool SetCustomProperties(rooms::Client& client, const rooms::Room&, std::string_view key, T value) {
  return client.SetRoomProperties(rooms::PropertyTable{{std::string(key), rooms::Value(std::move(value))}});
}
template <class T>
bool SetCustomProperties(rooms::Client& client, const rooms::Player& player, std::string_view key, T value) {
  return client.SetPlayerProperties(player.ActorNumber,
                                    rooms::PropertyTable{{std::string(key), rooms::Value(std::move(value))}});
}

}  // namespace Krothals::RoomPropertyExtensions
