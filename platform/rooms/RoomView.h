#pragma once
// How a client takes a report of the room it is in: the change goes into its view of the room,
// then its listeners hear of it. One implementation for every client (LocalHub's, NetClient).
//
// `forEachListener(call)` is the client's ForEachListener. `joined()` says whether the client is
// still in the room: reports of a room it has left (or is leaving) change nothing. A listener may
// leave the room while it is told, so `joined()` is asked again before a second notice.
#include <algorithm>
#include <cstdint>

#include "Client.h"
#include "Room.h"
#include "RoomRules.h"

namespace rooms {

template <class ForEach, class Joined>
void ApplyToRoomView(Room& room, const PlayerEntered& m, ForEach&& forEachListener, Joined&& joined) {
  if (!joined()) return;
  auto at = std::lower_bound(room.Players.begin(), room.Players.end(), m.Who.ActorNumber,
                             [](const Player& p, int32_t actor) { return p.ActorNumber < actor; });
  const Player& entered = *room.Players.insert(at, m.Who);
  forEachListener([&](ClientListener& l) { l.OnPlayerEnteredRoom(entered); });
}

// The one who leaves is heard first; then, when the lowest actor number changed, the new master.
template <class ForEach, class Joined>
void ApplyToRoomView(Room& room, const PlayerLeft& m, ForEach&& forEachListener, Joined&& joined) {
  if (!joined()) return;
  auto it = std::find_if(room.Players.begin(), room.Players.end(),
                         [&](const Player& p) { return p.ActorNumber == m.ActorNumber; });
  if (it == room.Players.end()) return;
  const int32_t masterBefore = room.MasterActorNumber();
  const Player gone = std::move(*it);
  room.Players.erase(it);
  forEachListener([&](ClientListener& l) { l.OnPlayerLeftRoom(gone); });
  const int32_t masterAfter = room.MasterActorNumber();
  if (joined() && masterAfter != masterBefore && masterAfter != 0)
    forEachListener([&](ClientListener& l) { l.OnMasterClientSwitched(masterAfter); });
}

template <class ForEach, class Joined>
void ApplyToRoomView(Room& room, const RoomPropertiesChanged& m, ForEach&& forEachListener, Joined&& joined) {
  if (!joined()) return;
  room.Properties.Merge(m.Changes);
  forEachListener([&](ClientListener& l) { l.OnRoomPropertiesUpdate(m.Changes); });
}

// A player not in the view (gone already) is skipped.
template <class ForEach, class Joined>
void ApplyToRoomView(Room& room, const PlayerPropertiesChanged& m, ForEach&& forEachListener, Joined&& joined) {
  if (!joined()) return;
  auto it = std::find_if(room.Players.begin(), room.Players.end(),
                         [&](const Player& p) { return p.ActorNumber == m.ActorNumber; });
  if (it == room.Players.end()) return;
  Player& target = *it;
  target.Properties.Merge(m.Changes);
  forEachListener([&](ClientListener& l) { l.OnPlayerPropertiesUpdate(target, m.Changes); });
}

// The flags change the view only; no listener hears of them.
template <class ForEach, class Joined>
void ApplyToRoomView(Room& room, const RoomFlagsChanged& m, ForEach&& /*forEachListener*/, Joined&& joined) {
  if (!joined()) return;
  room.IsOpen = m.IsOpen;
  room.IsVisible = m.IsVisible;
}

template <class ForEach, class Joined>
void ApplyToRoomView(Room& /*room*/, const EventRaised& m, ForEach&& forEachListener, Joined&& joined) {
  if (!joined()) return;
  forEachListener([&](ClientListener& l) { l.OnEvent(m.Event); });
}

}  // namespace rooms
