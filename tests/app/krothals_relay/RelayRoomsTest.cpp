// The relay against the in-process hub: the same room rules give the same reports in the same
// order; and what the relay does with peers that break them.
#include <enet/enet.h>
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "platform/rooms/LocalHub.h"
#include "platform/rooms/RelayWire.h"
#include "tests/app/krothals_relay/RelayFixture.h"

namespace {

using rooms::Client;
using rooms::PropertyTable;
using relaytest::PumpUntil;
namespace wire = rooms::wire;

std::string Show(const rooms::Value& v) {
  if (auto i = std::get_if<int32_t>(&v)) return std::to_string(*i);
  if (auto f = std::get_if<float>(&v)) return std::to_string(*f);
  if (auto s = std::get_if<std::string>(&v)) return *s;
  if (auto b = std::get_if<rooms::Bytes>(&v)) return "bytes" + std::to_string(b->size());
  if (auto a = std::get_if<std::vector<int32_t>>(&v)) return "ints" + std::to_string(a->size());
  return "?";
}

std::string Show(const PropertyTable& t) {
  std::string out;
  for (const auto& [key, value] : t) out += (out.empty() ? "" : ",") + key + "=" + Show(value);
  return out;
}

// Every report as one line, unreliable messages included.
struct Recorder : rooms::ClientListener {
  Client* client = nullptr;
  std::vector<std::string> log;
  void OnConnectedToMaster() override { log.push_back("connected"); }
  void OnDisconnected(rooms::DisconnectCause c) override { log.push_back("disconnected " + std::to_string(int(c))); }
  void OnCreatedRoom() override { log.push_back("created"); }
  void OnCreateRoomFailed(const std::string&) override { log.push_back("create failed"); }
  void OnJoinedRoom() override {
    const rooms::Room& r = *client->CurrentRoom();
    std::string players;
    for (const rooms::Player& p : r.Players) players += std::to_string(p.ActorNumber) + "(" + Show(p.Properties) + ")";
    log.push_back("joined " + r.Name + " max " + std::to_string(r.MaxPlayers) + " [" + Show(r.Properties) + "] players " +
                  players + " me " + std::to_string(client->LocalActorNumber()));
  }
  void OnJoinRandomFailed(const std::string&) override { log.push_back("join random failed"); }
  void OnLeftRoom() override { log.push_back("left room"); }
  void OnPlayerEnteredRoom(const rooms::Player& p) override { log.push_back("entered " + std::to_string(p.ActorNumber)); }
  void OnPlayerLeftRoom(const rooms::Player& p) override { log.push_back("gone " + std::to_string(p.ActorNumber)); }
  void OnMasterClientSwitched(int32_t m) override { log.push_back("master " + std::to_string(m)); }
  void OnRoomPropertiesUpdate(const PropertyTable& t) override { log.push_back("room " + Show(t)); }
  void OnPlayerPropertiesUpdate(const rooms::Player& p, const PropertyTable& t) override {
    log.push_back("player " + std::to_string(p.ActorNumber) + " " + Show(t));
  }
  void OnEvent(const rooms::RoomEvent& e) override {
    log.push_back("event " + std::to_string(e.Code) + " from " + std::to_string(e.SenderActorNumber) + " " + Show(e.Payload));
  }
  void OnUnreliableMessage(int32_t sender, std::span<const uint8_t> bytes) override {
    log.push_back("message from " + std::to_string(sender) + " bytes" + std::to_string(bytes.size()));
  }
};

// Where the clients' rooms live: the hub or the relay, stepped the same way.
class Backend {
 public:
  virtual ~Backend() = default;
  virtual std::unique_ptr<Client> NewClient() = 0;
  virtual void Round() = 0;
  // Rounds without news after which everything sent has arrived.
  virtual int QuietRounds() const = 0;
};

class HubBackend final : public Backend {
 public:
  std::unique_ptr<Client> NewClient() override { return hub.CreateClient(); }
  void Round() override { hub.Advance(0.001); }
  int QuietRounds() const override { return 2; }
  rooms::LocalHub hub{11};
};

class RelayBackend final : public Backend {
 public:
  // Several workers: the peers of a room are spread over sockets that each own theirs, and what
  // one worker's peers make reaches the others' peers through their outboxes. A flush interval
  // holds forwarded messages back for a moment; a bound on a round's events leaves the rest of a
  // read to the next rounds.
  explicit RelayBackend(int32_t workers = 1, double flushInterval = 0, int32_t roundEvents = 0, bool timings = false)
      : fixture(60.0, {}, workers, flushInterval, roundEvents, timings) {}
  std::unique_ptr<Client> NewClient() override { return fixture.NewClient(); }
  void Round() override { fixture.server->Poll(1); }
  int QuietRounds() const override { return 30; }
  relaytest::RelayFixture fixture;
};

struct Peers {
  explicit Peers(Backend& b) : backend(b) {
    for (int i = 0; i < 4; ++i) {
      clients.push_back(backend.NewClient());
      heard.push_back(std::make_unique<Recorder>());
      heard.back()->client = clients.back().get();
      clients.back()->AddListener(*heard.back());
    }
  }
  Client& operator[](int i) { return *clients[static_cast<size_t>(i)]; }
  size_t Heard() const {
    size_t n = 0;
    for (const auto& h : heard) n += h->log.size();
    return n;
  }
  // Services everything until nothing new arrives for a while (bounded).
  void Settle() {
    int quiet = 0;
    size_t before = Heard();
    PumpUntil(
        [&] {
          backend.Round();
          for (auto& c : clients) c->Service();
        },
        [&] {
          const size_t now = Heard();
          quiet = now == before ? quiet + 1 : 0;
          before = now;
          return quiet >= backend.QuietRounds();
        });
  }
  Backend& backend;
  std::vector<std::unique_ptr<Client>> clients;
  std::vector<std::unique_ptr<Recorder>> heard;
};

rooms::RoomOptions SeniorRoom(int32_t maxPlayers = 18) {
  rooms::RoomOptions o;
  o.MaxPlayers = maxPlayers;
  o.Properties = {{"Status", 1}, {"RankClass", 0}, {"RemainTick", 30999}, {"MAP", "Map1"}, {"AIPilotType", std::vector<int32_t>{1, 2}}};
  o.LobbyKeys = {"Status", "RankClass"};
  return o;
}
const PropertyTable kSenior{{"Status", 1}, {"RankClass", 0}};

using Step = std::function<void(Peers&)>;
struct Scenario {
  const char* name;
  std::vector<Step> steps;  // each followed by Settle
};

Step ConnectAll(int n) {
  return [n](Peers& p) {
    for (int i = 0; i < n; ++i) EXPECT_TRUE(p[i].Connect({"app", "eu", "udp"}));
  };
}
Step CreateSenior(int i, int32_t maxPlayers = 18) {
  return [=](Peers& p) { EXPECT_TRUE(p[i].CreateRoom(SeniorRoom(maxPlayers))); };
}
Step Join(int i, PropertyTable expected = kSenior) {
  return [=](Peers& p) { EXPECT_TRUE(p[i].JoinRandomRoom(expected)); };
}

std::vector<std::vector<std::string>> RunScenario(Backend& backend, const Scenario& s) {
  Peers peers(backend);
  for (const Step& step : s.steps) {
    step(peers);
    peers.Settle();
  }
  std::vector<std::vector<std::string>> logs;
  for (auto& h : peers.heard) logs.push_back(h->log);
  return logs;
}

TEST(RelayRoomsTest, TheRelayReportsWhatTheHubReportsInTheSameOrder) {
  const std::vector<Scenario> scenarios = {
      {"honest join",
       {ConnectAll(4), CreateSenior(0), Join(1), Join(2, {{"Status", 1}, {"RankClass", -1}}),
        Join(3, {{"MAP", "Map1"}}),  // not lobby-visible
        CreateSenior(2, 2), Join(3)}},
      {"create",
       {ConnectAll(3), [](Peers& p) { EXPECT_TRUE(p[0].CreateRoom({0, {}, {}})); }, CreateSenior(0, 2), Join(1),
        Join(2) /* the room is full */}},
      {"echo",
       {ConnectAll(4), CreateSenior(0), Join(1), Join(2),
        // Requests of one sender keep their order; those of several senders at once take the
        // order they reach the relay in, the same for everyone (each step has one sender here).
        [](Peers& p) {
          EXPECT_TRUE(p[0].RaiseEvent(1, 4));
          EXPECT_TRUE(p[0].SetRoomProperties({{"RemainTick", 29000}}));
          EXPECT_TRUE(p[0].SetPlayerProperties(3, {{"PositionIndex", 5}, {"PositionX", 1.5f}, {"PositionY", 2.25f}}));
        },
        [](Peers& p) {
          EXPECT_TRUE(p[1].SetPlayerProperties(2, {{"PilotType", 3}, {"RobotType", 101}}));
          EXPECT_TRUE(p[1].RaiseEvent(200, rooms::Bytes(8206, 7)));  // a full set-up record
          EXPECT_TRUE(p[1].RaiseEvent(1, 2));
        },
        [](Peers& p) { EXPECT_TRUE(p[2].SetPlayerProperties(3, {{"PositionX", 3.0f}})); },
        [](Peers& p) {
          EXPECT_TRUE(p[0].SetRoomOpen(false));
          EXPECT_TRUE(p[0].SetRoomProperties({{"RemainTick", 0}, {"Status", 2}}));
        },
        Join(3) /* closed */}},
      {"unreliable delivery",
       {ConnectAll(3), CreateSenior(0), Join(1), Join(2),
        [](Peers& p) { EXPECT_TRUE(p[0].SendUnreliable(std::vector<uint8_t>{1, 2, 3}, 2)); },
        [](Peers& p) { EXPECT_TRUE(p[2].SendUnreliable(std::vector<uint8_t>(600, 9))); },
        [](Peers& p) { EXPECT_TRUE(p[1].SendUnreliable(std::vector<uint8_t>(3000, 1), 1)); }}},
      {"master hand-over",
       {ConnectAll(4), CreateSenior(0), Join(1), Join(2),
        [](Peers& p) { EXPECT_TRUE(p[0].LeaveRoom()); },
        [](Peers& p) {
          EXPECT_TRUE(p[1].SetRoomProperties({{"RemainTick", 12000}}));
          EXPECT_TRUE(p[1].SetPlayerProperties(3, {{"PositionIndex", 1}}));
        },
        Join(3), Join(0), [](Peers& p) { EXPECT_TRUE(p[1].Disconnect()); },
        [](Peers& p) { EXPECT_TRUE(p[2].SetRoomProperties({{"RemainTick", 5000}})); }}},
  };
  const struct {
    int32_t workers;
    double flushInterval;
    int32_t roundEvents = 0;
    bool timings = false;
  } relays[] = {{1, 0}, {3, 0}, {4, 0.002}, {3, 0.002, 1, true}};
  for (const Scenario& s : scenarios) {
    SCOPED_TRACE(s.name);
    HubBackend hub;
    const auto expected = RunScenario(hub, s);
    EXPECT_GT(expected[0].size(), 3u);
    for (const auto& r : relays) {
      SCOPED_TRACE("workers " + std::to_string(r.workers) + ", flush interval " + std::to_string(r.flushInterval) +
                   ", round events " + std::to_string(r.roundEvents));
      RelayBackend relay(r.workers, r.flushInterval, r.roundEvents, r.timings);
      const auto got = RunScenario(relay, s);
      ASSERT_EQ(expected.size(), got.size());
      for (size_t i = 0; i < expected.size(); ++i) {
        SCOPED_TRACE("peer " + std::to_string(i));
        EXPECT_EQ(got[i], expected[i]);
      }
      const auto stats = relay.fixture.server->Statistics();
      EXPECT_EQ(stats.Closed, 0u);
      // Timed: every forwarded message was timed from its read to the flush that sent it.
      if (r.timings) {
        EXPECT_EQ(relay.fixture.server->Timings().Residence.Count, stats.Forwarded);
      }
    }
  }
}

// A peer speaking the wire format by hand, to send what an honest client never would.
struct RawPeer {
  ENetHost* host = nullptr;
  ENetPeer* peer = nullptr;
  bool up = false;
  bool gone = false;
  std::vector<std::vector<uint8_t>> got;

  explicit RawPeer(uint16_t port) {
    rooms::wire::InitializeEnet();
    host = enet_host_create(nullptr, 1, wire::ChannelCount, 0, 0);
    host->maximumPacketSize = wire::MaxReportBytes;
    ENetAddress a{};
    enet_address_set_host_ip(&a, "127.0.0.1");
    a.port = port;
    peer = enet_host_connect(host, &a, wire::ChannelCount, 0);
  }
  ~RawPeer() {
    if (!gone) enet_peer_reset(peer);
    enet_host_destroy(host);
  }
  void Pump() {
    ENetEvent e;
    while (!gone && enet_host_service(host, &e, 0) > 0) {
      if (e.type == ENET_EVENT_TYPE_CONNECT) up = true;
      if (e.type == ENET_EVENT_TYPE_DISCONNECT) gone = true;
      if (e.type == ENET_EVENT_TYPE_RECEIVE) {
        got.emplace_back(e.packet->data, e.packet->data + e.packet->dataLength);
        enet_packet_destroy(e.packet);
      }
    }
    if (!gone) enet_host_flush(host);
  }
  void Send(const std::vector<uint8_t>& bytes, uint8_t channel = wire::ReliableChannel) {
    const enet_uint32 flags = channel == wire::ReliableChannel ? ENET_PACKET_FLAG_RELIABLE : ENET_PACKET_FLAG_UNSEQUENCED;
    enet_peer_send(peer, channel, enet_packet_create(bytes.data(), bytes.size(), flags));
  }
  void Send(const wire::Request& r) {
    std::vector<uint8_t> bytes;
    wire::Encode(r, bytes);
    Send(bytes);
  }
  bool Heard(uint8_t op) const {
    for (const auto& m : got)
      if (!m.empty() && m[0] == op) return true;
    return false;
  }
};

std::vector<uint8_t> Encoded(const wire::Request& r) {
  std::vector<uint8_t> out;
  wire::Encode(r, out);
  return out;
}

// An honest master (actor 1) and player (actor 2) in a room; the offender joins as actor 3 unless
// the case keeps it out.
struct BadInputRoom {
  relaytest::RelayFixture fixture;
  std::unique_ptr<rooms::NetClient> a = fixture.NewClient(), b = fixture.NewClient();
  Recorder ha, hb;
  RawPeer raw{fixture.server->Port()};

  explicit BadInputRoom(int32_t workers = 1, double flushInterval = 0) : fixture(60.0, {}, workers, flushInterval) {
    ha.client = a.get();
    hb.client = b.get();
    a->AddListener(ha);
    b->AddListener(hb);
    a->Connect({});
    b->Connect({});
    EXPECT_TRUE(Until([&] { return a->State() == rooms::ClientState::ConnectedToMaster && b->State() == rooms::ClientState::ConnectedToMaster && raw.up; }));
    a->CreateRoom(SeniorRoom());
    EXPECT_TRUE(Until([&] { return a->InRoom(); }));
    b->JoinRandomRoom(kSenior);
    EXPECT_TRUE(Until([&] { return b->InRoom(); }));
  }
  void Round() {
    fixture.server->Poll(1);
    a->Service();
    b->Service();
    raw.Pump();
  }
  bool Until(const std::function<bool()>& done, double seconds = 5.0) { return PumpUntil([&] { Round(); }, done, seconds); }
  void Welcome() {
    raw.Send(wire::Hello{wire::Version, relaytest::kToken});
    EXPECT_TRUE(Until([&] { return raw.Heard(wire::op::Welcome); }));
  }
  void Enter() {
    Welcome();
    raw.Send(wire::JoinRandomRequest{kSenior});
    EXPECT_TRUE(Until([&] { return raw.Heard(wire::op::Joined) && a->CurrentRoom()->PlayerCount() == 3 && b->CurrentRoom()->PlayerCount() == 3; }));
  }
};

TEST(RelayRoomsTest, BadInputClosesTheOffenderOnly) {
  struct Case {
    const char* name;
    const char* reason;  // a part of the relay's reason for closing
    bool inRoom;
    std::function<void(BadInputRoom&)> offend;
  };
  auto truncated = Encoded(wire::PlayerPropsRequest{3, {{"PositionX", 1.0f}}});
  truncated.pop_back();
  const std::vector<Case> cases = {
      {"oversized", "size limit", true, [](BadInputRoom& r) { r.raw.Send(std::vector<uint8_t>(wire::MaxRequestBytes + 1, wire::op::Ping)); }},
      {"oversized unreliable", "size limit", true,
       [](BadInputRoom& r) {
         std::vector<uint8_t> m;
         wire::EncodeUnreliable(0, std::vector<uint8_t>(wire::MaxRequestBytes, 1), m);
         r.raw.Send(m, wire::UnreliableChannel);
       }},
      // Over ENet's own packet limit: ENet refuses the fragments, the relay closes the sender at once.
      {"over the packet limit", "size limit", true,
       [](BadInputRoom& r) { r.raw.Send(std::vector<uint8_t>(wire::MaxMessageBytes + 1, wire::op::Ping)); }},
      {"far over the packet limit, unreliable", "size limit", true,
       [](BadInputRoom& r) { r.raw.Send(std::vector<uint8_t>(256 * 1024, wire::op::Unreliable), wire::UnreliableChannel); }},
      {"truncated", "malformed", true, [=](BadInputRoom& r) { r.raw.Send(truncated); }},
      {"trailing bytes", "malformed", true, [](BadInputRoom& r) { r.raw.Send(std::vector<uint8_t>{wire::op::Ping, 0}); }},
      {"unknown op", "malformed", true, [](BadInputRoom& r) { r.raw.Send(std::vector<uint8_t>{200}); }},
      {"wrong property type", "type", true, [](BadInputRoom& r) { r.raw.Send(wire::PlayerPropsRequest{3, {{"PositionX", true}}}); }},
      {"too many player keys", "properties", true,
       [](BadInputRoom& r) {
         PropertyTable t;
         for (int i = 0; i < 9; ++i) t.Set("k" + std::to_string(i), i);
         r.raw.Send(wire::PlayerPropsRequest{3, t});
       }},
      {"wrong token", "wrong token", false, [](BadInputRoom& r) { r.raw.Send(wire::Hello{wire::Version, "s3cret-relay-tokem"}); }},
      {"no token first", "first message", false, [](BadInputRoom& r) { r.raw.Send(wire::JoinRandomRequest{kSenior}); }},
      {"late token", "no token in time", false,
       [](BadInputRoom& r) {
         r.fixture.clock += 5.5;  // the token window is 5 s
         r.Round();
         r.raw.Send(wire::Hello{wire::Version, relaytest::kToken});
       }},
      {"rate flood", "rate limit", true,
       [](BadInputRoom& r) {
         for (int i = 0; i < 6000; ++i) r.raw.Send(wire::Ping{});
       }},
      {"another player's properties", "another player", true, [](BadInputRoom& r) { r.raw.Send(wire::PlayerPropsRequest{2, {{"PositionIndex", 1}}}); }},
      {"non-master room write", "master", true, [](BadInputRoom& r) { r.raw.Send(wire::RoomPropsRequest{{{"RemainTick", 1}}}); }},
      {"non-master closes the room", "open flag", true, [](BadInputRoom& r) { r.raw.Send(wire::RoomOpenRequest{false}); }},
      {"unknown event code", "event code", true, [](BadInputRoom& r) { r.raw.Send(wire::EventRequest{7, int32_t{1}}); }},
      {"event payload of another type", "payload", true, [](BadInputRoom& r) { r.raw.Send(wire::EventRequest{200, int32_t{1}}); }},
      {"second create", "create while in a room", true, [](BadInputRoom& r) { r.raw.Send(wire::CreateRequest{SeniorRoom()}); }},
  };
  // Also with the peers spread over several workers, and forwarded messages held back.
  const std::pair<int32_t, double> relays[] = {{1, 0.0}, {3, 0.002}};
  for (const auto& [workers, flushInterval] : relays) {
    for (const Case& c : cases) {
      SCOPED_TRACE(std::string(c.name) + ", workers " + std::to_string(workers));
      BadInputRoom r(workers, flushInterval);
      if (c.inRoom) r.Enter();
      c.offend(r);
      EXPECT_TRUE(r.Until([&] { return r.raw.gone; })) << "the offender stays connected";
      EXPECT_EQ(r.fixture.server->Statistics().Closed, 1u);
      EXPECT_NE(r.fixture.server->LastCloseReason().find(c.reason), std::string::npos) << r.fixture.server->LastCloseReason();
      // The room goes on: both honest players are in it, alone, and still hear each other.
      ASSERT_TRUE(r.Until([&] { return r.a->CurrentRoom()->PlayerCount() == 2 && r.b->CurrentRoom()->PlayerCount() == 2; }));
      r.ha.log.clear();
      r.hb.log.clear();
      ASSERT_TRUE(r.b->RaiseEvent(1, 9));
      EXPECT_TRUE(r.Until([&] { return !r.ha.log.empty(); }));
      EXPECT_EQ(r.ha.log, std::vector<std::string>{"event 1 from 2 9"});
      EXPECT_TRUE(r.a->InRoom());
      EXPECT_TRUE(r.b->InRoom());
    }
  }
}

TEST(RelayRoomsTest, AfterStatusTwoTheRoomIsFinalAndTheMastersRepeatsCloseNothing) {
  BadInputRoom r;
  r.ha.log.clear();
  r.hb.log.clear();
  // The master's countdown end, repeated every frame until its echo arrives.
  for (int frame = 0; frame < 5; ++frame) {
    ASSERT_TRUE(r.a->SetRoomOpen(false));
    ASSERT_TRUE(r.a->SetRoomProperties({{"RemainTick", 0}, {"Status", 2}}));
    r.Round();
  }
  ASSERT_TRUE(r.b->SetPlayerProperties(2, {{"PositionX", 4.0f}}));  // players' properties keep their echo
  EXPECT_TRUE(r.Until([&] { return r.ha.log.size() >= 2 && r.hb.log.size() >= 2; }));
  for (int i = 0; i < 40; ++i) r.Round();
  const std::vector<std::string> expected = {"room RemainTick=0,Status=2", "player 2 PositionX=4.000000"};
  EXPECT_EQ(r.ha.log, expected);
  EXPECT_EQ(r.hb.log, expected);
  EXPECT_FALSE(r.a->CurrentRoom()->IsOpen);
  EXPECT_EQ(r.fixture.server->Statistics().Closed, 0u);
  EXPECT_TRUE(r.a->InRoom());
  EXPECT_TRUE(r.b->InRoom());
  // One line when the room opened, one when its last player left.
  r.fixture.clock += 42;
  r.a->LeaveRoom();
  r.b->Disconnect();
  EXPECT_TRUE(r.Until([&] { return r.fixture.roomLog.size() >= 2; }));
  EXPECT_EQ(r.fixture.roomLog, (std::vector<std::string>{
                                   R"({"event":"room_start","max_players":18,"room":"room-1"})",
                                   R"({"event":"room_end","peak_players":2,"room":"room-1","seconds":42,"started":true})"}));
}

TEST(RelayRoomsTest, ConnectFailuresAreReportedNeverWaitedFor) {
  relaytest::RelayFixture fixture;
  relaytest::TempFile wrongToken("not-the-token");
  struct Case {
    const char* name;
    rooms::NetClientSettings settings;
  };
  const std::vector<Case> cases = {
      {"wrong token", {fixture.Address(), wrongToken.Path}},
      {"missing token file", {fixture.Address(), "/nonexistent/token"}},
      {"no token file", {fixture.Address(), ""}},
      {"token file is a directory", {fixture.Address(), "/tmp"}},
      {"not HOST:PORT", {"127.0.0.1", fixture.tokenFile.Path}},
      {"nobody listening", {"127.0.0.1:9", fixture.tokenFile.Path, 0.5}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    rooms::NetClient client(c.settings);
    Recorder heard;
    heard.client = &client;
    client.AddListener(heard);
    ASSERT_TRUE(client.Connect({}));
    EXPECT_TRUE(PumpUntil(
        [&] {
          fixture.server->Poll(1);
          client.Service();
        },
        [&] { return !heard.log.empty(); }));
    EXPECT_EQ(heard.log, std::vector<std::string>{"disconnected 1"});  // ConnectFailed
    EXPECT_EQ(client.State(), rooms::ClientState::Disconnected);
    EXPECT_FALSE(client.LastError().empty());
  }
  // A connection the relay ends later is a server disconnect.
  auto client = fixture.NewClient();
  Recorder heard;
  heard.client = client.get();
  client->AddListener(heard);
  client->Connect({});
  auto round = [&] {
    fixture.server->Poll(1);
    client->Service();
  };
  ASSERT_TRUE(PumpUntil(round, [&] { return client->State() == rooms::ClientState::ConnectedToMaster; }));
  fixture.server->Shutdown();
  EXPECT_TRUE(PumpUntil(round, [&] { return heard.log.size() >= 2; }));
  EXPECT_EQ(heard.log, (std::vector<std::string>{"connected", "disconnected 2"}));
}

}  // namespace
