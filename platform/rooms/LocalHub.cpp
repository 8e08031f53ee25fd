#include "LocalHub.h"

#include "RoomRules.h"
#include "RoomView.h"

#include <algorithm>
#include <cmath>
#include <map>
#include <optional>
#include <string>
#include <type_traits>
#include <utility>
#include <variant>
#include <vector>

namespace rooms {

namespace {

using Micros = int64_t;  // the hub's clock, in microseconds

Micros ToMicros(double seconds) { return seconds > 0.0 ? static_cast<Micros>(std::llround(seconds * 1e6)) : 0; }

// What the hub hands to one client; each becomes one or two listener calls in that client's Service.
struct ConnectOutcome {
  bool Ok = false;
};
struct Disconnected {
  DisconnectCause Cause = DisconnectCause::ByClientLogic;
};
struct LeftRoom {};
struct UnreliableMessage {
  uint64_t RoomId = 0;
  int32_t SenderActorNumber = 0;
  Bytes Data;
};

using Delivery = std::variant<ConnectOutcome, Disconnected, JoinOutcome, JoinFailed, LeftRoom, PlayerEntered,
                              PlayerLeft, RoomPropertiesChanged, PlayerPropertiesChanged, RoomFlagsChanged,
                              EventRaised, UnreliableMessage>;

// Ordered by due time, then by the order the hub sent them.
using Inbox = std::map<std::pair<Micros, uint64_t>, Delivery>;

struct ClientEntry {
  const Client* Owner = nullptr;
  std::optional<LinkSettings> Link;
  bool Online = false;  // the hub counts the client as connected (a connect that will succeed counts)
  Micros LastReliableDue = 0;
  Inbox Pending;
};

}  // namespace

namespace detail {

// The hub delivers what the room rules decide, after each receiver's latency.
struct HubCore final : RoomSink {
  explicit HubCore(uint64_t seed) : rng(seed) {}

  Micros now = 0;
  uint64_t rng;
  uint64_t nextSeq = 1;
  uint32_t nextClientId = 1;
  LinkSettings defaultLink;
  bool noRoomToJoin = false;
  bool failCreate = false;
  RoomRules rules{*this, RoomLimits{}};
  std::map<uint32_t, ClientEntry> clients;

  // splitmix64, mapped to [0, 1) by its top 53 bits: the same on every machine and library.
  double Uniform() {
    uint64_t z = (rng += 0x9E3779B97F4A7C15ull);
    z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
    z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
    z ^= z >> 31;
    return static_cast<double>(z >> 11) * 0x1.0p-53;
  }

  const LinkSettings& LinkOf(const ClientEntry& e) const { return e.Link ? *e.Link : defaultLink; }

  ClientEntry* Find(uint32_t id) {
    auto it = clients.find(id);
    return it == clients.end() ? nullptr : &it->second;
  }

  void Push(ClientEntry& e, Micros due, Delivery d) { e.Pending.emplace(std::make_pair(due, nextSeq++), std::move(d)); }

  // Reliable: after the receiver's latency and jitter, but never before an earlier reliable one.
  void SendReliable(ClientEntry& e, Delivery d) {
    const LinkSettings& link = LinkOf(e);
    Micros due = now + ToMicros(link.Latency) + ToMicros(link.Jitter * Uniform());
    due = std::max(due, e.LastReliableDue);
    e.LastReliableDue = due;
    Push(e, due, std::move(d));
  }
  // At once (in the receiver's next Service), still after every earlier reliable one.
  void SendLocal(ClientEntry& e, Delivery d) {
    Micros due = std::max(now, e.LastReliableDue);
    e.LastReliableDue = due;
    Push(e, due, std::move(d));
  }

  void Reliable(std::span<const PeerId> to, const RoomReport& report) override {
    for (PeerId id : to) SendReliable(clients.at(id), std::visit([](const auto& r) { return Delivery{r}; }, report));
  }
  void Unreliable(PeerId to, uint64_t roomId, int32_t senderActor, std::span<const uint8_t> bytes) override {
    ClientEntry& e = clients.at(to);
    const LinkSettings& link = LinkOf(e);
    if (Uniform() < link.DropChance) return;
    int copies = Uniform() < link.DuplicateChance ? 2 : 1;
    const UnreliableMessage m{roomId, senderActor, Bytes(bytes.begin(), bytes.end())};
    for (int i = 0; i < copies; ++i) Push(e, now + ToMicros(link.Latency) + ToMicros(link.Jitter * Uniform()), m);
  }

  // Reports still on their way to the client are of no use any more (it left their room).
  void DropPending(ClientEntry& e) {
    e.Pending.clear();
    e.LastReliableDue = now;
  }

  void EndConnection(uint32_t id, DisconnectCause cause) {
    ClientEntry& e = clients.at(id);
    rules.Leave(id);
    e.Online = false;
    DropPending(e);
    SendLocal(e, Disconnected{cause});
  }

  bool Connect(ClientEntry& e) {
    const LinkSettings& link = LinkOf(e);
    e.Online = !link.FailConnect;
    Micros due = std::max(now + ToMicros(link.ConnectDelay), e.LastReliableDue);
    e.LastReliableDue = due;
    Push(e, due, ConnectOutcome{e.Online});
    return true;
  }

  // A pending join counts as in the room: the hub decides it at once.
  bool JoinRandom(uint32_t id, const PropertyTable& expected) {
    ClientEntry& e = clients.at(id);
    if (!e.Online || rules.InRoom(id)) return false;
    if (noRoomToJoin)
      SendReliable(e, JoinFailed{false, "no open room matches"});
    else
      rules.JoinRandom(id, expected);
    return true;
  }

  bool Create(uint32_t id, const RoomOptions& options) {
    ClientEntry& e = clients.at(id);
    if (!e.Online || rules.InRoom(id)) return false;
    if (failCreate)
      SendReliable(e, JoinFailed{true, "the cloud refused to create the room"});
    else
      rules.Create(id, options);
    return true;
  }

  bool Leave(uint32_t id) {
    if (!rules.Leave(id)) return false;
    ClientEntry& e = clients.at(id);
    DropPending(e);
    SendLocal(e, LeftRoom{});
    return true;
  }
};

}  // namespace detail

using detail::HubCore;

namespace {

class LocalClient final : public Client {
 public:
  LocalClient(std::weak_ptr<HubCore> core, uint32_t id) : core_(std::move(core)), id_(id) {}
  ~LocalClient() override {
    if (auto core = core_.lock()) {
      core->rules.Leave(id_);
      core->clients.erase(id_);
    }
  }

  bool Connect(const ConnectSettings&) override {
    ClientEntry* e = entry();
    if (e == nullptr || state_ != ClientState::Disconnected) return false;
    core_.lock()->Connect(*e);
    state_ = ClientState::Connecting;
    return true;
  }

  bool Disconnect() override {
    ClientEntry* e = entry();
    if (e == nullptr || state_ == ClientState::Disconnected || state_ == ClientState::Disconnecting) return false;
    core_.lock()->EndConnection(id_, DisconnectCause::ByClientLogic);
    state_ = ClientState::Disconnecting;
    return true;
  }

  bool JoinRandomRoom(const PropertyTable& expected) override {
    if (state_ != ClientState::ConnectedToMaster || entry() == nullptr) return false;
    if (!core_.lock()->JoinRandom(id_, expected)) return false;
    state_ = ClientState::Joining;
    return true;
  }

  bool CreateRoom(const RoomOptions& options) override {
    if (state_ != ClientState::ConnectedToMaster || entry() == nullptr) return false;
    if (!core_.lock()->Create(id_, options)) return false;
    state_ = ClientState::Joining;
    return true;
  }

  bool LeaveRoom() override {
    if (joinedEntry() == nullptr || !core_.lock()->Leave(id_)) return false;
    state_ = ClientState::Leaving;
    return true;
  }

  bool SetRoomProperties(const PropertyTable& changes) override {
    return inRoom([&](RoomRules& rules) { rules.SetRoomProperties(id_, changes); });
  }

  bool SetPlayerProperties(int32_t actorNumber, const PropertyTable& changes) override {
    if (state_ != ClientState::Joined || room_.FindPlayer(actorNumber) == nullptr) return false;
    if (actorNumber != actorNumber_ && room_.MasterActorNumber() != actorNumber_) return false;
    return inRoom([&](RoomRules& rules) { rules.SetPlayerProperties(id_, actorNumber, changes); });
  }

  bool SetRoomOpen(bool open) override {
    return inRoom([&](RoomRules& rules) { rules.SetRoomOpen(id_, open); });
  }

  bool SetRoomVisible(bool visible) override {
    return inRoom([&](RoomRules& rules) { rules.SetRoomVisible(id_, visible); });
  }

  bool RaiseEvent(uint8_t code, const Value& payload) override {
    return inRoom([&](RoomRules& rules) { rules.RaiseEvent(id_, code, payload); });
  }

  bool SendUnreliable(std::span<const uint8_t> bytes, int32_t target) override {
    if (state_ != ClientState::Joined) return false;
    if (target != AllOtherPlayers && room_.FindPlayer(target) == nullptr) return false;
    return inRoom([&](RoomRules& rules) { rules.SendUnreliable(id_, target, bytes); });
  }

  void Service() override {
    auto core = core_.lock();
    if (core == nullptr || core->Find(id_) == nullptr) return;
    const uint64_t sentBefore = core->nextSeq;  // what arrives during this call waits for the next
    for (;;) {
      // Looked up every round: a listener may have sent, left or disconnected meanwhile.
      ClientEntry* e = core->Find(id_);
      if (e == nullptr || e->Pending.empty()) return;
      auto first = e->Pending.begin();
      if (first->first.first > core->now || first->first.second >= sentBefore) return;
      Delivery d = std::move(first->second);
      e->Pending.erase(first);
      std::visit([&](auto& m) { handle(m); }, d);
    }
  }

  ClientState State() const override { return core_.expired() ? ClientState::Disconnected : state_; }
  const Room* CurrentRoom() const override { return State() == ClientState::Joined ? &room_ : nullptr; }
  const Player* LocalPlayer() const override {
    return State() == ClientState::Joined ? room_.FindPlayer(actorNumber_) : nullptr;
  }
  void ForgetLocalPlayerProperties() override {
    if (Player* p = findPlayer(actorNumber_)) p->Properties.Clear();
  }

 private:
  ClientEntry* entry() const {
    auto core = core_.lock();
    return core ? core->Find(id_) : nullptr;
  }
  ClientEntry* joinedEntry() const { return state_ == ClientState::Joined ? entry() : nullptr; }

  // Runs `change` on the hub's rules when this client is joined in a room there; false otherwise.
  template <class F>
  bool inRoom(F&& change) {
    ClientEntry* e = joinedEntry();
    if (e == nullptr) return false;
    auto core = core_.lock();
    if (!core->rules.InRoom(id_)) return false;  // dropped by the hub; the disconnect report is on its way
    change(core->rules);
    return true;
  }

  Player* findPlayer(int32_t actorNumber) {
    for (Player& p : room_.Players)
      if (p.ActorNumber == actorNumber) return &p;
    return nullptr;
  }

  bool joined() const { return state_ == ClientState::Joined; }

  void handle(ConnectOutcome& m) {
    if (state_ != ClientState::Connecting) return;
    if (m.Ok) {
      state_ = ClientState::ConnectedToMaster;
      ForEachListener([](ClientListener& l) { l.OnConnectedToMaster(); });
    } else {
      state_ = ClientState::Disconnected;
      ForEachListener([](ClientListener& l) { l.OnDisconnected(DisconnectCause::ConnectFailed); });
    }
  }
  void handle(Disconnected& m) {
    state_ = ClientState::Disconnected;
    room_ = Room{};
    actorNumber_ = 0;
    ForEachListener([&](ClientListener& l) { l.OnDisconnected(m.Cause); });
  }
  void handle(JoinOutcome& m) {
    if (state_ != ClientState::Joining) return;
    room_ = std::move(m.Snapshot);
    actorNumber_ = m.ActorNumber;
    state_ = ClientState::Joined;
    if (m.Created) ForEachListener([](ClientListener& l) { l.OnCreatedRoom(); });
    if (joined()) ForEachListener([](ClientListener& l) { l.OnJoinedRoom(); });
  }
  void handle(JoinFailed& m) {
    if (state_ != ClientState::Joining) return;
    state_ = ClientState::ConnectedToMaster;
    if (m.Create)
      ForEachListener([&](ClientListener& l) { l.OnCreateRoomFailed(m.Reason); });
    else
      ForEachListener([&](ClientListener& l) { l.OnJoinRandomFailed(m.Reason); });
  }
  void handle(LeftRoom&) {
    if (state_ != ClientState::Leaving) return;
    state_ = ClientState::ConnectedToMaster;
    room_ = Room{};
    actorNumber_ = 0;
    ForEachListener([](ClientListener& l) { l.OnLeftRoom(); });
  }
  // Reports of the room this client is in.
  template <class M>
    requires std::is_same_v<M, PlayerEntered> || std::is_same_v<M, PlayerLeft> ||
             std::is_same_v<M, RoomPropertiesChanged> || std::is_same_v<M, PlayerPropertiesChanged> ||
             std::is_same_v<M, RoomFlagsChanged> || std::is_same_v<M, EventRaised>
  void handle(M& m) {
    ApplyToRoomView(room_, m, [this](auto&& call) { this->ForEachListener(call); }, [this] { return joined(); });
  }
  void handle(UnreliableMessage& m) {
    // One that outruns the join report, or belongs to a room left since, is lost.
    auto core = core_.lock();
    const RoomRecord* room = core ? core->rules.RoomOf(id_) : nullptr;
    if (!joined() || room == nullptr || room->Id != m.RoomId) return;
    ForEachListener([&](ClientListener& l) {
      l.OnUnreliableMessage(m.SenderActorNumber, std::span<const uint8_t>(m.Data));
    });
  }

  std::weak_ptr<HubCore> core_;
  uint32_t id_;
  ClientState state_ = ClientState::Disconnected;
  Room room_;  // this client's view, as last reported
  int32_t actorNumber_ = 0;
};

}  // namespace

LocalHub::LocalHub(uint64_t seed) : core_(std::make_shared<HubCore>(seed)) {}

LocalHub::~LocalHub() = default;

std::unique_ptr<Client> LocalHub::CreateClient() {
  uint32_t id = core_->nextClientId++;
  auto client = std::make_unique<LocalClient>(core_, id);
  core_->clients[id].Owner = client.get();
  return client;
}

double LocalHub::Now() const { return static_cast<double>(core_->now) / 1e6; }

void LocalHub::Advance(double seconds) { core_->now += ToMicros(seconds); }

void LocalHub::SetDefaultLink(const LinkSettings& settings) { core_->defaultLink = settings; }

void LocalHub::SetLink(const Client& client, const LinkSettings& settings) {
  for (auto& [id, e] : core_->clients)
    if (e.Owner == &client) e.Link = settings;
}

void LocalHub::SetNoRoomToJoin(bool on) { core_->noRoomToJoin = on; }

void LocalHub::SetFailCreate(bool on) { core_->failCreate = on; }

void LocalHub::Drop(Client& client) {
  for (auto& [id, e] : core_->clients)
    if (e.Owner == &client && e.Online) core_->EndConnection(id, DisconnectCause::ServerDisconnect);
}

int32_t LocalHub::RoomCount() const { return core_->rules.RoomCount(); }

}  // namespace rooms
