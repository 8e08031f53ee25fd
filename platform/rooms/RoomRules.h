#pragma once
// The rules of the rooms, one implementation for every place rooms live (LocalHub in one process,
// the relay between processes): random join by lobby-visible properties, create with ordered
// properties, actor numbers, master client, the one order in which a room reports what it takes,
// reliable events and unreliable messages. The rules decide; a RoomSink carries each report to
// its receiver, when and how it likes, as long as it keeps a receiver's reliable reports in order.
//
// Peers are named by the owner's ids. A peer is in at most one room.
//
// Strict limits (the relay, where clients are not trusted) add what a player may write: once a
// room exists only its master writes its properties, and only "RemainTick" and "Status" as ints,
// and its open flag; a player's properties (ints and floats) only that player or the master;
// event codes 1 (an int) and 200 (bytes) only; room properties at creation only of the types the
// room protocol uses. After the room's "Status" became 2 its properties and open flag are final:
// later writes are dropped without an echo. A request against these limits is a Breach; the owner
// decides what happens to the peer (the relay closes it).
#include <cstdint>
#include <map>
#include <unordered_map>
#include <span>
#include <string>
#include <variant>

#include "Client.h"
#include "PropertyTable.h"
#include "Room.h"
#include "Value.h"

namespace rooms {

using PeerId = uint32_t;

// The reports a room sends its players (each becomes listener calls in the receiver's Service).
struct JoinOutcome {
  bool Created = false;
  uint64_t RoomId = 0;
  Room Snapshot;
  int32_t ActorNumber = 0;
};
struct JoinFailed {
  bool Create = false;
  std::string Reason;
};
struct PlayerEntered {
  Player Who;
};
struct PlayerLeft {
  int32_t ActorNumber = 0;
};
struct RoomPropertiesChanged {
  PropertyTable Changes;
};
struct PlayerPropertiesChanged {
  int32_t ActorNumber = 0;
  PropertyTable Changes;
};
struct RoomFlagsChanged {
  bool IsOpen = true;
  bool IsVisible = true;
};
struct EventRaised {
  RoomEvent Event;
};
using RoomReport = std::variant<JoinOutcome, JoinFailed, PlayerEntered, PlayerLeft, RoomPropertiesChanged,
                                PlayerPropertiesChanged, RoomFlagsChanged, EventRaised>;

// A room as the rules keep it.
struct RoomRecord {
  uint64_t Id = 0;
  Room State;
  int32_t NextActorNumber = 1;
  std::map<int32_t, PeerId> Members;  // actor number -> peer
  bool Final = false;                 // strict: "Status" 2 was taken
  int32_t PeakPlayers = 0;
};

class RoomSink {
 public:
  virtual ~RoomSink() = default;
  // Reliable, to each of `to`: every report to one peer must reach it in the order of these calls.
  virtual void Reliable(std::span<const PeerId> to, const RoomReport& report) = 0;
  // Unreliable: may be dropped, delayed or doubled. `roomId` lets the receiver drop one that
  // arrives after it left that room.
  virtual void Unreliable(PeerId to, uint64_t roomId, int32_t senderActor, std::span<const uint8_t> bytes) = 0;
  // A room came into being (its creator is in it) or is gone (its last player left).
  virtual void RoomOpened(const RoomRecord& /*room*/) {}
  virtual void RoomClosed(const RoomRecord& /*room*/) {}
};

struct RoomLimits {
  int32_t MaxPlayers = 255;  // the highest maximum a create may ask for
  int32_t MaxRooms = 0;      // rooms that may exist at once; 0: no limit
  bool Strict = false;       // the relay's limits on what players write (see above)
};

// Strict: a player's properties stay small, so that a full room's snapshot fits one message.
constexpr size_t MaxPlayerKeys = 8;
constexpr size_t MaxPlayerKeyBytes = 16;

enum class Verdict {
  Done,     // taken (and reported)
  Dropped,  // ignored without a report: its target is gone, or the room is final
  Breach,   // refused: against the limits, or from a peer in the wrong state
};

class RoomRules {
 public:
  static constexpr uint8_t EmoticonEventCode = 1;
  static constexpr uint8_t SessionEventCode = 200;

  RoomRules(RoomSink& sink, RoomLimits limits);

  // A peer in no room joins the oldest open, visible, not full room whose lobby-visible properties
  // hold every expected key with an equal value; the room hears it enter first, then the joiner
  // gets its snapshot. No match: JoinFailed. Breach when the peer is in a room.
  Verdict JoinRandom(PeerId peer, const PropertyTable& expected);
  // A peer in no room creates a room named by the rules and is its first player. Breach when in a
  // room, or (strict) for property types the room protocol does not use.
  Verdict Create(PeerId peer, const RoomOptions& options);
  // The peer leaves its room (the others hear it; an emptied room is gone). False when in none.
  bool Leave(PeerId peer);

  Verdict SetRoomProperties(PeerId peer, const PropertyTable& changes);
  Verdict SetPlayerProperties(PeerId peer, int32_t actorNumber, const PropertyTable& changes);
  Verdict SetRoomOpen(PeerId peer, bool open);
  Verdict SetRoomVisible(PeerId peer, bool visible);
  Verdict RaiseEvent(PeerId peer, uint8_t code, const Value& payload);
  // To one player of the peer's room, or every other (Client::AllOtherPlayers); the sender's actor
  // is the one the rules gave it.
  Verdict SendUnreliable(PeerId peer, int32_t targetActor, std::span<const uint8_t> bytes);

  bool InRoom(PeerId peer) const { return where_.contains(peer); }
  // The peer's room, or nullptr.
  const RoomRecord* RoomOf(PeerId peer) const;
  int32_t ActorOf(PeerId peer) const;
  int32_t RoomCount() const { return static_cast<int32_t>(rooms_.size()); }
  const std::map<uint64_t, RoomRecord>& Rooms() const { return rooms_; }

 private:
  struct Place {
    uint64_t RoomId = 0;
    int32_t Actor = 0;
  };

  RoomRecord* roomOf(PeerId peer, int32_t* actor = nullptr);
  void broadcast(const RoomRecord& room, const RoomReport& report);
  void enter(PeerId peer, RoomRecord& room, bool created);
  void tell(PeerId peer, const RoomReport& report);
  static bool matches(const Room& room, const PropertyTable& expected);

  RoomSink& sink_;
  RoomLimits limits_;
  uint64_t nextRoomId_ = 1;
  std::map<uint64_t, RoomRecord> rooms_;  // ascending id: oldest first
  std::unordered_map<PeerId, Place> where_;  // looked up for every message
};

}  // namespace rooms
