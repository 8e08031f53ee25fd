#pragma once
// Several rooms clients in one process, for tests and local play. The hub owns the rooms and a
// clock that moves only when Advance is called. A request takes effect at the hub at once (the
// room's state and order are decided then); its outcome and the room's reports reach each client
// after that client's latency, and only inside the client's Service().
//
// Faults on demand, from a seeded generator so that a run repeats exactly:
//   - per client (or for every client without its own settings): connect delay, failed connect,
//     latency and jitter of everything the client receives, and loss and duplication of the
//     unreliable messages it receives (reliable reports are delayed, never lost or reordered);
//   - hub-wide: random joins that find no room, creates that fail;
//   - Drop(client): the cloud ends a client's connection (a master leaving, say).
//
// A client that outlives its hub is Disconnected and refuses every request. A client destroyed
// while in a room leaves it as if disconnected.
#include <cstdint>
#include <memory>

#include "Client.h"

namespace rooms {

namespace detail {
struct HubCore;
}

struct LinkSettings {
  double ConnectDelay = 0.0;  // seconds from Connect to its outcome
  bool FailConnect = false;   // Connect ends in OnDisconnected(ConnectFailed)
  double Latency = 0.0;       // seconds, every report and message the client receives
  double Jitter = 0.0;        // up to this many more seconds, uniform per delivery
  double DropChance = 0.0;    // 0..1, per unreliable message received
  double DuplicateChance = 0.0;  // 0..1, an unreliable message arrives a second time (own delay)
};

class LocalHub {
 public:
  explicit LocalHub(uint64_t seed = 1);
  ~LocalHub();
  LocalHub(const LocalHub&) = delete;
  LocalHub& operator=(const LocalHub&) = delete;

  std::unique_ptr<Client> CreateClient();

  // The hub's clock, in seconds from its creation.
  double Now() const;
  // Moves the clock on by `seconds` (>= 0; microsecond resolution).
  void Advance(double seconds);

  // Settings of clients that have none of their own.
  void SetDefaultLink(const LinkSettings& settings);
  // Settings of one client of this hub; they apply to what is sent from now on.
  void SetLink(const Client& client, const LinkSettings& settings);

  // While set, every random join fails, even when a room would match.
  void SetNoRoomToJoin(bool on);
  // While set, every create request fails.
  void SetFailCreate(bool on);
  // The cloud ends `client`'s connection now: it leaves its room (the others hear it after their
  // latency) and gets OnDisconnected(ServerDisconnect) in its next Service.
  void Drop(Client& client);

  // Rooms that exist (have players), for tests.
  int32_t RoomCount() const;

 private:
  std::shared_ptr<detail::HubCore> core_;
};

}  // namespace rooms
