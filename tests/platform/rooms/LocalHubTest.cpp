#include "platform/rooms/LocalHub.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace {

using rooms::Client;
using rooms::ClientState;
using rooms::DisconnectCause;
using rooms::PropertyTable;

std::string CauseName(DisconnectCause c) {
  switch (c) {
    case DisconnectCause::ByClientLogic: return "client";
    case DisconnectCause::ConnectFailed: return "connect-failed";
    case DisconnectCause::ServerDisconnect: return "server";
  }
  return "?";
}

std::string Show(const rooms::Value& v) {
  if (auto i = std::get_if<int32_t>(&v)) return std::to_string(*i);
  if (auto s = std::get_if<std::string>(&v)) return *s;
  if (auto b = std::get_if<rooms::Bytes>(&v)) return "bytes" + std::to_string(b->size());
  return "?";
}

std::string Show(const PropertyTable& t) {
  std::string out;
  for (const auto& [key, value] : t) out += (out.empty() ? "" : ",") + key + "=" + Show(value);
  return out;
}

// Writes every report as one line.
struct Recorder : rooms::ClientListener {
  std::vector<std::string> log;
  std::vector<std::pair<int32_t, std::vector<uint8_t>>> messages;

  void OnConnectedToMaster() override { log.push_back("connected"); }
  void OnDisconnected(DisconnectCause c) override { log.push_back("disconnected " + CauseName(c)); }
  void OnCreatedRoom() override { log.push_back("created"); }
  void OnCreateRoomFailed(const std::string&) override { log.push_back("create failed"); }
  void OnJoinedRoom() override { log.push_back("joined"); }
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
    log.push_back("event " + std::to_string(e.Code) + " from " + std::to_string(e.SenderActorNumber) + " " +
                  Show(e.Payload));
  }
  void OnUnreliableMessage(int32_t sender, std::span<const uint8_t> bytes) override {
    messages.emplace_back(sender, std::vector<uint8_t>(bytes.begin(), bytes.end()));
  }
  std::vector<std::string> Take() { return std::exchange(log, {}); }
};

struct Peer {
  std::unique_ptr<Client> client;
  Recorder heard;
};

const PropertyTable kSeniorMatching{{"Status", 1}, {"RankClass", 0}};

rooms::RoomOptions SeniorRoom(int32_t maxPlayers = 18) {
  rooms::RoomOptions o;
  o.MaxPlayers = maxPlayers;
  o.Properties = {{"Status", 1}, {"RankClass", 0}, {"RemainTick", 30999}, {"MAP", "Map1"}};
  o.LobbyKeys = {"Status", "RankClass"};
  return o;
}

class LocalHubTest : public ::testing::Test {
 protected:
  Peer& AddPeer() {
    auto p = std::make_unique<Peer>();
    p->client = hub.CreateClient();
    p->client->AddListener(p->heard);
    peers.push_back(std::move(p));
    return *peers.back();
  }
  void ServiceAll() {
    for (auto& p : peers) p->client->Service();
  }
  Peer& Connected() {
    Peer& p = AddPeer();
    EXPECT_TRUE(p.client->Connect({"app", "eu", "udp"}));
    p.client->Service();
    EXPECT_EQ(p.heard.Take(), std::vector<std::string>{"connected"});
    return p;
  }
  // A connected peer in a room: created with `options` or joined by `expected`.
  Peer& InRoom(const rooms::RoomOptions& options) {
    Peer& p = Connected();
    EXPECT_TRUE(p.client->CreateRoom(options));
    p.client->Service();
    EXPECT_EQ(p.heard.Take(), (std::vector<std::string>{"created", "joined"}));
    return p;
  }
  Peer& Joining(const PropertyTable& expected) {
    Peer& p = Connected();
    EXPECT_TRUE(p.client->JoinRandomRoom(expected));
    ServiceAll();
    EXPECT_EQ(p.heard.Take(), std::vector<std::string>{"joined"});
    return p;
  }
  void ClearLogs() {
    for (auto& p : peers) p->heard.Take();
  }

  rooms::LocalHub hub{42};
  std::vector<std::unique_ptr<Peer>> peers;
};

TEST_F(LocalHubTest, CreatorAndJoinerSeeTheSameRoom) {
  Peer& a = InRoom(SeniorRoom());
  const rooms::Room* room = a.client->CurrentRoom();
  ASSERT_NE(room, nullptr);
  EXPECT_FALSE(room->Name.empty());
  EXPECT_EQ(room->MaxPlayers, 18);
  EXPECT_EQ(room->PlayerCount(), 1);
  EXPECT_EQ(a.client->LocalActorNumber(), 1);
  EXPECT_TRUE(a.client->IsMasterClient());
  EXPECT_EQ(Show(room->Properties), "Status=1,RankClass=0,RemainTick=30999,MAP=Map1");

  Peer& b = Joining(kSeniorMatching);
  EXPECT_EQ(a.heard.Take(), std::vector<std::string>{"entered 2"});
  ASSERT_NE(b.client->CurrentRoom(), nullptr);
  EXPECT_EQ(b.client->CurrentRoom()->Name, room->Name);
  EXPECT_EQ(Show(b.client->CurrentRoom()->Properties), Show(room->Properties));
  EXPECT_EQ(b.client->LocalActorNumber(), 2);
  EXPECT_FALSE(b.client->IsMasterClient());
  EXPECT_EQ(b.client->CurrentRoom()->MasterActorNumber(), 1);
  EXPECT_EQ(a.client->CurrentRoom()->PlayerCount(), 2);
}

// Each case builds these rooms in order (oldest first), then one client joins by `expected`.
struct RoomSetup {
  PropertyTable properties;
  std::vector<std::string> lobbyKeys = {"Status", "RankClass"};
  int32_t maxPlayers = 18;
  int32_t extraPlayers = 0;  // joined after creation
  bool open = true;
  bool visible = true;
};
struct JoinCase {
  const char* name;
  std::vector<RoomSetup> rooms;
  PropertyTable expected;
  int joinedRoom;  // index into rooms, -1 for a failed join
};

TEST_F(LocalHubTest, JoinRandomMatchesLobbyKeysOfOpenVisibleNotFullRoomsOldestFirst) {
  const PropertyTable senior{{"Status", 1}, {"RankClass", 0}};
  const PropertyTable beginner{{"Status", 1}, {"RankClass", -1}};
  const PropertyTable started{{"Status", 2}, {"RankClass", 0}};
  const std::vector<JoinCase> cases = {
      {"oldest of two matching rooms", {{beginner}, {senior}, {senior}}, senior, 1},
      {"other class", {{beginner}}, senior, -1},
      {"status no longer matching", {{started}, {senior}}, senior, 1},
      {"closed room skipped", {{senior, {"Status", "RankClass"}, 18, 0, false}, {senior}}, senior, 1},
      {"invisible room skipped", {{senior, {"Status", "RankClass"}, 18, 0, true, false}, {senior}}, senior, 1},
      {"full room skipped", {{senior, {"Status", "RankClass"}, 2, 1}, {senior}}, senior, 1},
      {"room with a free place", {{senior, {"Status", "RankClass"}, 3, 1}}, senior, 0},
      {"expected key stored but not lobby-visible", {{senior, {"Status"}}}, senior, -1},
      {"value of another type", {{PropertyTable{{"Status", 1}, {"RankClass", int64_t{0}}}}}, senior, -1},
      {"no expectations: any joinable room", {{started, {"Status", "RankClass"}, 1}, {beginner}}, {}, 1},
  };
  for (const JoinCase& c : cases) {
    SCOPED_TRACE(c.name);
    rooms::LocalHub caseHub(7);
    std::vector<std::unique_ptr<Client>> clients;
    std::vector<std::string> names;
    auto connect = [&] {
      clients.push_back(caseHub.CreateClient());
      clients.back()->Connect({});
      clients.back()->Service();
      return clients.back().get();
    };
    for (const RoomSetup& setup : c.rooms) {
      Client* creator = connect();
      ASSERT_TRUE(creator->CreateRoom({setup.maxPlayers, setup.properties, setup.lobbyKeys}));
      creator->Service();
      ASSERT_TRUE(creator->InRoom());
      names.push_back(creator->CurrentRoom()->Name);
      for (int i = 0; i < setup.extraPlayers; ++i) {
        Client* extra = connect();
        ASSERT_TRUE(extra->JoinRandomRoom({}));  // only first rooms get extra players: it joins this one
        extra->Service();
        ASSERT_EQ(extra->CurrentRoom()->Name, names.back());
      }
      if (!setup.open) creator->SetRoomOpen(false);
      if (!setup.visible) creator->SetRoomVisible(false);
    }
    Recorder heard;
    Client* joiner = connect();
    joiner->AddListener(heard);
    ASSERT_TRUE(joiner->JoinRandomRoom(c.expected));
    EXPECT_EQ(joiner->State(), ClientState::Joining);
    joiner->Service();
    if (c.joinedRoom < 0) {
      EXPECT_EQ(heard.log, std::vector<std::string>{"join random failed"});
      EXPECT_EQ(joiner->State(), ClientState::ConnectedToMaster);
    } else {
      EXPECT_EQ(heard.log, std::vector<std::string>{"joined"});
      ASSERT_NE(joiner->CurrentRoom(), nullptr);
      EXPECT_EQ(joiner->CurrentRoom()->Name, names[c.joinedRoom]);
    }
  }
}

TEST_F(LocalHubTest, ConnectFaults) {
  struct Case {
    const char* name;
    rooms::LinkSettings link;
    double dueAt;
    const char* outcome;
    ClientState after;
  };
  const std::vector<Case> cases = {
      {"at once", {}, 0.0, "connected", ClientState::ConnectedToMaster},
      {"slow", {.ConnectDelay = 12.5}, 12.5, "connected", ClientState::ConnectedToMaster},
      {"refused", {.FailConnect = true}, 0.0, "disconnected connect-failed", ClientState::Disconnected},
      {"slow then refused", {.ConnectDelay = 3.0, .FailConnect = true}, 3.0, "disconnected connect-failed",
       ClientState::Disconnected},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    rooms::LocalHub caseHub(1);
    auto client = caseHub.CreateClient();
    Recorder heard;
    client->AddListener(heard);
    caseHub.SetLink(*client, c.link);
    ASSERT_TRUE(client->Connect({"app", "eu", "udp"}));
    EXPECT_FALSE(client->Connect({"app", "eu", "udp"}));  // one connect at a time
    EXPECT_EQ(client->State(), ClientState::Connecting);
    EXPECT_TRUE(heard.log.empty());  // nothing outside Service
    if (c.dueAt > 0) {
      caseHub.Advance(c.dueAt - 0.001);
      client->Service();
      EXPECT_TRUE(heard.log.empty());
      EXPECT_EQ(client->State(), ClientState::Connecting);
      caseHub.Advance(0.001);
    }
    client->Service();
    EXPECT_EQ(heard.log, std::vector<std::string>{c.outcome});
    EXPECT_EQ(client->State(), c.after);
  }
}

TEST_F(LocalHubTest, MatchmakingFaultsAndRefusedOptions) {
  InRoom(SeniorRoom());
  hub.SetNoRoomToJoin(true);
  Peer& b = Connected();
  ASSERT_TRUE(b.client->JoinRandomRoom(kSeniorMatching));
  b.client->Service();
  EXPECT_EQ(b.heard.Take(), std::vector<std::string>{"join random failed"});

  hub.SetFailCreate(true);
  ASSERT_TRUE(b.client->CreateRoom(SeniorRoom()));
  b.client->Service();
  EXPECT_EQ(b.heard.Take(), std::vector<std::string>{"create failed"});
  EXPECT_EQ(b.client->State(), ClientState::ConnectedToMaster);

  hub.SetFailCreate(false);
  ASSERT_TRUE(b.client->CreateRoom(SeniorRoom(0)));
  b.client->Service();
  EXPECT_EQ(b.heard.Take(), std::vector<std::string>{"create failed"});
  EXPECT_EQ(hub.RoomCount(), 1);

  hub.SetNoRoomToJoin(false);
  ASSERT_TRUE(b.client->JoinRandomRoom(kSeniorMatching));
  b.client->Service();
  EXPECT_EQ(b.heard.Take(), std::vector<std::string>{"joined"});
}

TEST_F(LocalHubTest, RequestsAreRefusedInTheWrongState) {
  Peer& a = AddPeer();
  EXPECT_FALSE(a.client->JoinRandomRoom({}));
  EXPECT_FALSE(a.client->CreateRoom(SeniorRoom()));
  EXPECT_FALSE(a.client->RaiseEvent(1, 3));
  EXPECT_FALSE(a.client->Disconnect());
  a.client->Connect({});
  EXPECT_FALSE(a.client->CreateRoom(SeniorRoom()));  // still connecting
  a.client->Service();
  EXPECT_FALSE(a.client->SetRoomProperties({{"Status", 2}}));
  EXPECT_FALSE(a.client->LeaveRoom());
  ASSERT_TRUE(a.client->CreateRoom(SeniorRoom()));
  EXPECT_FALSE(a.client->JoinRandomRoom({}));  // the create is on its way
  EXPECT_EQ(a.client->CurrentRoom(), nullptr);
  a.client->Service();
  EXPECT_FALSE(a.client->SetPlayerProperties(9, {{"PositionIndex", 1}}));  // nobody with that number
  EXPECT_FALSE(a.client->SendUnreliable(std::vector<uint8_t>{1}, 9));
}

// A property set reaches every player, the setter included, in the one order of the room: the
// setter's own view changes only when that report arrives.
TEST_F(LocalHubTest, EchoesReachEveryPlayerInTheRoomsOrderAfterTheirLatency) {
  Peer& a = InRoom(SeniorRoom());
  Peer& b = Joining(kSeniorMatching);
  ClearLogs();
  hub.SetLink(*a.client, {.Latency = 0.05, .Jitter = 0.2});
  hub.SetLink(*b.client, {.Latency = 0.3, .Jitter = 0.2});

  ASSERT_TRUE(a.client->RaiseEvent(1, 4));
  ASSERT_TRUE(a.client->SetRoomProperties({{"RemainTick", 29000}, {"Status", 2}}));
  ASSERT_TRUE(b.client->SetPlayerProperties(2, {{"PilotType", 3}}));
  ASSERT_TRUE(b.client->RaiseEvent(1, 7));
  ASSERT_TRUE(a.client->SetPlayerProperties(2, {{"PositionIndex", 5}}));  // the master sets another's
  ASSERT_TRUE(a.client->RaiseEvent(200, rooms::Bytes{1, 2, 3}));
  ASSERT_TRUE(a.client->SetRoomOpen(false));

  // Nothing before the latency; the setter still reads the old values.
  ServiceAll();
  hub.Advance(0.049);
  ServiceAll();
  EXPECT_TRUE(a.heard.log.empty());
  EXPECT_TRUE(b.heard.log.empty());
  EXPECT_EQ(a.client->CurrentRoom()->Properties.Get<int32_t>("Status"), 1);
  EXPECT_TRUE(a.client->CurrentRoom()->IsOpen);

  // Jittered arrivals in small steps: each side hears a prefix of the same sequence every time.
  const std::vector<std::string> order = {
      "event 1 from 1 4",         "room RemainTick=29000,Status=2", "player 2 PilotType=3", "event 1 from 2 7",
      "player 2 PositionIndex=5", "event 200 from 1 bytes3",
  };
  for (int step = 0; step < 60; ++step) {
    hub.Advance(0.01);
    ServiceAll();
    for (Peer* p : {&a, &b}) {
      ASSERT_LE(p->heard.log.size(), order.size());
      EXPECT_TRUE(std::equal(p->heard.log.begin(), p->heard.log.end(), order.begin()));
    }
    if (b.heard.log.size() < 2) {
      EXPECT_EQ(b.client->CurrentRoom()->Properties.Get<int32_t>("Status"), 1);
    }
  }
  EXPECT_EQ(a.heard.log, order);
  EXPECT_EQ(b.heard.log, order);
  for (Peer* p : {&a, &b}) {
    const rooms::Room& room = *p->client->CurrentRoom();
    EXPECT_EQ(Show(room.Properties), "Status=2,RankClass=0,RemainTick=29000,MAP=Map1");
    EXPECT_EQ(Show(room.FindPlayer(2)->Properties), "PilotType=3,PositionIndex=5");
    EXPECT_FALSE(room.IsOpen);
  }
  // The closed room takes nobody new.
  Peer& c = Connected();
  c.client->JoinRandomRoom({});
  c.client->Service();
  EXPECT_EQ(c.heard.Take(), std::vector<std::string>{"join random failed"});
}

TEST_F(LocalHubTest, ForgottenLocalPropertiesComeBackWithLaterEchoes) {
  Peer& a = InRoom(SeniorRoom());
  a.client->SetPlayerProperties(1, {{"PositionX", 1.5f}, {"PositionY", 2.5f}, {"RobotType", 101}});
  a.client->Service();
  a.client->SetPlayerProperties(1, {{"PositionX", 3.0f}, {"PositionY", 4.0f}});  // still on its way
  a.client->ForgetLocalPlayerProperties();
  EXPECT_TRUE(a.client->LocalPlayer()->Properties.Empty());
  a.client->Service();
  const PropertyTable& mine = a.client->LocalPlayer()->Properties;
  EXPECT_EQ(mine.Get<float>("PositionX"), 3.0f);
  EXPECT_EQ(mine.Get<float>("PositionY"), 4.0f);
  EXPECT_FALSE(mine.Contains("RobotType"));
  // A joiner reads the room's values, which forgetting did not touch.
  Peer& b = Joining({});
  EXPECT_EQ(b.client->CurrentRoom()->FindPlayer(1)->Properties.Get<int32_t>("RobotType"), 101);
}

TEST_F(LocalHubTest, MasterIsTheLowestActorPresentAndHandsOverWhenItLeaves) {
  Peer& a = InRoom(SeniorRoom());
  Peer& b = Joining(kSeniorMatching);
  Peer& c = Joining(kSeniorMatching);
  ClearLogs();

  hub.Drop(*a.client);  // the master's connection ends
  EXPECT_TRUE(b.heard.log.empty());
  ServiceAll();
  EXPECT_EQ(a.heard.Take(), std::vector<std::string>{"disconnected server"});
  EXPECT_EQ(a.client->State(), ClientState::Disconnected);
  EXPECT_EQ(a.client->CurrentRoom(), nullptr);
  for (Peer* p : {&b, &c}) EXPECT_EQ(p->heard.Take(), (std::vector<std::string>{"gone 1", "master 2"}));
  EXPECT_TRUE(b.client->IsMasterClient());
  EXPECT_FALSE(c.client->IsMasterClient());
  // Only the master sets another player's properties.
  EXPECT_FALSE(c.client->SetPlayerProperties(2, {{"PositionIndex", 1}}));
  EXPECT_TRUE(b.client->SetPlayerProperties(3, {{"PositionIndex", 1}}));
  ServiceAll();
  for (Peer* p : {&b, &c}) EXPECT_EQ(p->heard.Take(), std::vector<std::string>{"player 3 PositionIndex=1"});

  // A non-master leaving switches nothing; actor numbers are never reused.
  Peer& d = Joining(kSeniorMatching);
  EXPECT_EQ(d.client->LocalActorNumber(), 4);
  ClearLogs();
  c.client->LeaveRoom();
  ServiceAll();
  EXPECT_EQ(c.heard.Take(), std::vector<std::string>{"left room"});
  EXPECT_EQ(c.client->State(), ClientState::ConnectedToMaster);
  EXPECT_EQ(b.heard.Take(), std::vector<std::string>{"gone 3"});
  EXPECT_EQ(d.heard.Take(), std::vector<std::string>{"gone 3"});

  b.client->Disconnect();
  EXPECT_EQ(b.client->State(), ClientState::Disconnecting);
  EXPECT_EQ(b.client->CurrentRoom(), nullptr);
  EXPECT_TRUE(b.heard.log.empty());  // reported in the next Service
  ServiceAll();
  EXPECT_EQ(b.heard.Take(), std::vector<std::string>{"disconnected client"});
  EXPECT_EQ(d.heard.Take(), (std::vector<std::string>{"gone 2", "master 4"}));
  EXPECT_TRUE(d.client->IsMasterClient());
  EXPECT_EQ(d.client->CurrentRoom()->PlayerCount(), 1);

  // The one who left may join again, under a new number.
  c.client->JoinRandomRoom(kSeniorMatching);
  ServiceAll();
  EXPECT_EQ(c.client->LocalActorNumber(), 5);
  EXPECT_EQ(d.heard.Take(), std::vector<std::string>{"entered 5"});
}

TEST_F(LocalHubTest, LeavingDropsReportsOnTheWayAndAnEmptiedRoomIsGone) {
  Peer& a = InRoom(SeniorRoom());
  Peer& b = Joining(kSeniorMatching);
  ClearLogs();
  hub.SetLink(*b.client, {.Latency = 1.0});
  a.client->RaiseEvent(1, 1);
  a.client->SendUnreliable(std::vector<uint8_t>{9});
  b.client->LeaveRoom();
  hub.Advance(1.0);
  ServiceAll();
  EXPECT_EQ(b.heard.Take(), std::vector<std::string>{"left room"});
  EXPECT_TRUE(b.heard.messages.empty());
  EXPECT_EQ(a.heard.Take(), (std::vector<std::string>{"event 1 from 1 1", "gone 2"}));

  // A client destroyed in its room leaves it like a disconnect.
  b.client->JoinRandomRoom({});
  hub.Advance(1.0);
  ServiceAll();
  ClearLogs();
  b.client.reset();
  a.client->Service();
  EXPECT_EQ(a.heard.Take(), std::vector<std::string>{"gone 3"});

  a.client->LeaveRoom();
  EXPECT_EQ(hub.RoomCount(), 0);
}

TEST_F(LocalHubTest, ReportsArriveOnlyInsideServiceAndWhatTheyTriggerWaitsForTheNext) {
  Peer& a = InRoom(SeniorRoom());
  // Answers every event at once with another: a loop if Service delivered what it caused.
  struct Echoer : rooms::ClientListener {
    Client* client = nullptr;
    int seen = 0;
    void OnEvent(const rooms::RoomEvent& e) override {
      ++seen;
      client->RaiseEvent(e.Code, std::get<int32_t>(e.Payload) + 1);
    }
  } echoer;
  echoer.client = a.client.get();
  a.client->AddListener(echoer);
  a.client->RaiseEvent(1, 0);
  EXPECT_EQ(echoer.seen, 0);
  a.client->Service();
  EXPECT_EQ(echoer.seen, 1);
  a.client->Service();
  EXPECT_EQ(echoer.seen, 2);
  EXPECT_EQ(a.heard.Take(), (std::vector<std::string>{"event 1 from 1 0", "event 1 from 1 1"}));

  // A listener removed during a report is not called for it.
  struct Remover : rooms::ClientListener {
    Client* client = nullptr;
    rooms::ClientListener* other = nullptr;
    void OnEvent(const rooms::RoomEvent&) override { client->RemoveListener(*other); }
  } remover;
  a.client->RemoveListener(echoer);
  a.client->RemoveListener(a.heard);
  remover.client = a.client.get();
  remover.other = &a.heard;
  a.client->AddListener(remover);
  a.client->AddListener(a.heard);
  a.client->RaiseEvent(1, 0);  // the echoer's last answer is on its way too
  a.client->Service();
  EXPECT_TRUE(a.heard.log.empty());
}

// Unreliable traffic under loss, duplication and jitter: arrivals fall in the delay window, the
// same seed repeats the run exactly and another seed gives another run.
TEST(LocalHubUnreliableTest, DropsDuplicatesReordersAndDelaysRepeatablyBySeed) {
  struct Arrival {
    int32_t sender;
    uint8_t seq;
    double at;
    bool operator==(const Arrival&) const = default;
  };
  auto run = [](uint64_t seed) {
    rooms::LocalHub hub(seed);
    auto a = hub.CreateClient();
    auto b = hub.CreateClient();
    Recorder heard;
    b->AddListener(heard);
    for (Client* c : {a.get(), b.get()}) c->Connect({});
    a->Service();
    b->Service();
    a->CreateRoom(SeniorRoom());
    a->Service();
    b->JoinRandomRoom({});
    b->Service();
    hub.SetLink(*b, {.Latency = 0.05, .Jitter = 0.1, .DropChance = 0.2, .DuplicateChance = 0.2});
    std::vector<Arrival> arrivals;
    for (int tick = 0; tick < 400; ++tick) {
      if (tick < 200) a->SendUnreliable(std::vector<uint8_t>{static_cast<uint8_t>(tick)});
      hub.Advance(0.01);
      b->Service();
      for (auto& [sender, bytes] : heard.messages) arrivals.push_back({sender, bytes.at(0), hub.Now()});
      heard.messages.clear();
    }
    return arrivals;
  };
  const std::vector<Arrival> arrivals = run(5);
  int lost = 0, doubled = 0, outOfOrder = 0;
  std::vector<int> count(200, 0);
  for (size_t i = 0; i < arrivals.size(); ++i) {
    const Arrival& x = arrivals[i];
    EXPECT_EQ(x.sender, 1);
    const double sentAt = x.seq * 0.01;
    EXPECT_GE(x.at, sentAt + 0.05 - 1e-9);
    EXPECT_LE(x.at, sentAt + 0.15 + 0.01 + 1e-9);  // plus at most one service step
    ++count[x.seq];
    if (i > 0 && x.seq < arrivals[i - 1].seq) ++outOfOrder;
  }
  for (int c : count) {
    lost += c == 0;
    doubled += c == 2;
  }
  EXPECT_GT(lost, 10);
  EXPECT_LT(lost, 80);
  EXPECT_GT(doubled, 10);
  EXPECT_GT(outOfOrder, 10);
  EXPECT_EQ(run(5), arrivals);
  EXPECT_NE(run(6), arrivals);
}

TEST_F(LocalHubTest, UnreliableGoesToOneTargetOrToEveryOtherPlayer) {
  Peer& a = InRoom(SeniorRoom());
  Peer& b = Joining(kSeniorMatching);
  Peer& c = Joining(kSeniorMatching);
  ASSERT_TRUE(a.client->SendUnreliable(std::vector<uint8_t>{1, 2}));
  ASSERT_TRUE(b.client->SendUnreliable(std::vector<uint8_t>{3}, 3));
  ServiceAll();
  using Got = std::vector<std::pair<int32_t, std::vector<uint8_t>>>;
  EXPECT_TRUE(a.heard.messages.empty());
  EXPECT_EQ(b.heard.messages, (Got{{1, {1, 2}}}));
  EXPECT_EQ(c.heard.messages, (Got{{1, {1, 2}}, {2, {3}}}));
}

TEST(LocalHubLifetimeTest, AClientOutlivingItsHubIsDisconnected) {
  std::unique_ptr<Client> client;
  {
    rooms::LocalHub hub;
    client = hub.CreateClient();
    client->Connect({});
    client->Service();
    client->CreateRoom(SeniorRoom());
    client->Service();
    ASSERT_TRUE(client->InRoom());
  }
  EXPECT_EQ(client->State(), ClientState::Disconnected);
  EXPECT_EQ(client->CurrentRoom(), nullptr);
  EXPECT_FALSE(client->RaiseEvent(1, 1));
  EXPECT_FALSE(client->Connect({}));
  client->Service();
}

}  // namespace
