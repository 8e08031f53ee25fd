#pragma once
// The messages between rooms::NetClient and krothals-relay, over ENet. Ours, versioned by the
// Hello's version; both sides decode with the same code.
//
// Channels: 0 reliable and ordered (every request and report but unreliable messages), 1
// unreliable and unsequenced (unreliable messages, in both directions).
//
// Every message is one ENet packet: u8 op, then its fields. Integers are little-endian; a float is
// its IEEE-754 bits as u32; bool u8 (0 or 1). Compound fields:
//   str     u16 length, UTF-8 bytes
//   value   u8 type (0 bool, 1 int, 2 long, 3 float, 4 string, 5 bytes, 6 int array, 7 string array),
//           then bool | i32 | i64 | f32 | str | u32 length + bytes | u16 count + count i32 |
//           u16 count + count str
//   table   u16 count, count × (str key, value), in the table's order
//   player  i32 actor, table
//   room    str name, i32 maxPlayers, bool open, bool visible, table properties,
//           u16 count + count str lobby keys, u16 count + count player (ascending actor)
//
// Client to relay:
//   1 Hello            u16 version, str token          first message, within the token window
//   2 JoinRandom       table expected
//   3 Create           i32 maxPlayers, table properties, u16 count + count str lobby keys
//   4 Leave
//   5 SetRoomProps     table
//   6 SetPlayerProps   i32 actor, table
//   7 SetRoomOpen      bool
//   8 SetRoomVisible   bool
//   9 RaiseEvent       u8 code, value
//  10 Unreliable       i32 target (0: every other player), bytes to the end     (channel 1)
//  11 Ping                                              keeps an idle connection alive
// Relay to client:
//  64 Welcome                                           the token was accepted
//  65 Refused          str reason                       the relay closes the connection after it
//  66 Joined           bool created, u64 roomId, i32 actor, room
//  67 JoinFailed       bool create, str reason
//  68 Left                                              the answer to Leave
//  69 PlayerEntered    player
//  70 PlayerLeft       i32 actor
//  71 RoomProps        table
//  72 PlayerProps      i32 actor, table
//  73 RoomFlags        bool open, bool visible
//  74 Event            u8 code, i32 sender, value
//  75 UnreliableFrom   u64 roomId, i32 sender, bytes to the end                 (channel 1)
//
// The relay stamps every sender actor itself. A message that does not decode whole (short, long,
// an unknown op or type) is malformed.
#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "RoomRules.h"

namespace rooms::wire {

constexpr uint16_t Version = 1;
constexpr uint8_t ReliableChannel = 0;
constexpr uint8_t UnreliableChannel = 1;
constexpr size_t ChannelCount = 2;

// The largest packet the relay takes (its ENet packet limit): room for the session's largest
// announcement, an 8,192-byte set-up record with its own header, inside a RaiseEvent.
constexpr size_t MaxMessageBytes = 8192 + 512;
// What a request may take: a report the relay makes from a request is at most this much longer.
constexpr size_t ReportGrowth = 16;
constexpr size_t MaxRequestBytes = MaxMessageBytes - ReportGrowth;
// The largest packet a client takes: a join's room snapshot holds the room and every player.
constexpr size_t MaxReportBytes = 1 << 20;
constexpr size_t MaxTokenBytes = 1024;

namespace op {
enum : uint8_t {
  Hello = 1,
  JoinRandom = 2,
  Create = 3,
  Leave = 4,
  SetRoomProps = 5,
  SetPlayerProps = 6,
  SetRoomOpen = 7,
  SetRoomVisible = 8,
  RaiseEvent = 9,
  Unreliable = 10,
  Ping = 11,
  Welcome = 64,
  Refused = 65,
  Joined = 66,
  JoinFailed = 67,
  Left = 68,
  PlayerEntered = 69,
  PlayerLeft = 70,
  RoomProps = 71,
  PlayerProps = 72,
  RoomFlags = 73,
  Event = 74,
  UnreliableFrom = 75,
};
}  // namespace op

// Requests.
struct Hello {
  uint16_t ProtocolVersion = Version;
  std::string Token;
};
struct JoinRandomRequest {
  PropertyTable Expected;
};
struct CreateRequest {
  RoomOptions Options;
};
struct LeaveRequest {};
struct RoomPropsRequest {
  PropertyTable Changes;
};
struct PlayerPropsRequest {
  int32_t Actor = 0;
  PropertyTable Changes;
};
struct RoomOpenRequest {
  bool Open = true;
};
struct RoomVisibleRequest {
  bool Visible = true;
};
struct EventRequest {
  uint8_t Code = 0;
  Value Payload;
};
struct Ping {};
using Request = std::variant<Hello, JoinRandomRequest, CreateRequest, LeaveRequest, RoomPropsRequest,
                             PlayerPropsRequest, RoomOpenRequest, RoomVisibleRequest, EventRequest, Ping>;

// Reports besides the room's own (RoomReport).
struct Welcome {};
struct Refused {
  std::string Reason;
};
struct LeftReport {};
using Report = std::variant<Welcome, Refused, LeftReport, RoomReport>;

void Encode(const Request& request, std::vector<uint8_t>& out);
void Encode(const Report& report, std::vector<uint8_t>& out);
// An unreliable message: from a client (to `actor`) or forwarded by the relay (from `actor`).
void EncodeUnreliable(int32_t targetActor, std::span<const uint8_t> bytes, std::vector<uint8_t>& out);
void EncodeUnreliableFrom(uint64_t roomId, int32_t senderActor, std::span<const uint8_t> bytes,
                          std::vector<uint8_t>& out);
// The forwarded form's header: op, room id, sender.
constexpr size_t UnreliableFromHeaderBytes = 1 + 8 + 4;
// The same into `out` of exactly UnreliableFromHeaderBytes + bytes.size() (the relay's packets);
// `out` of another size is left as it is.
void EncodeUnreliableFrom(uint64_t roomId, int32_t senderActor, std::span<const uint8_t> bytes,
                          std::span<uint8_t> out);

// Each returns nothing unless the bytes are one whole message of its direction (reliable ones;
// the unreliable ones decode with their own call).
std::optional<Request> DecodeRequest(std::span<const uint8_t> bytes);
std::optional<Report> DecodeReport(std::span<const uint8_t> bytes);

struct UnreliableView {
  int32_t Actor = 0;     // the target (request) or the sender (forwarded)
  uint64_t RoomId = 0;   // forwarded only
  std::span<const uint8_t> Bytes;
};
std::optional<UnreliableView> DecodeUnreliable(std::span<const uint8_t> bytes);
std::optional<UnreliableView> DecodeUnreliableFrom(std::span<const uint8_t> bytes);

// Equal contents in time independent of where they differ (token checks).
bool ConstantTimeEqual(std::string_view a, std::string_view b);

// "HOST:PORT" with a port of 1 to 65535 (0 allowed when `allowZero`); false for anything else.
bool ParseHostPort(std::string_view text, std::string& host, uint16_t& port, bool allowZero = false);
// The token of a token file: its bytes without trailing white space; false (and why) for a file
// that cannot be read, is not a regular file, is empty or longer than MaxTokenBytes.
bool ReadTokenFile(const std::string& path, std::string& token, std::string& error);

// ENet's process-wide start-up, once.
void InitializeEnet();

}  // namespace rooms::wire
