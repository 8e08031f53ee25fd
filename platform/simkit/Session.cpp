#include "Session.h"

#include "XxHash.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <functional>
#include <set>

#include "Signal.h"
#include "SimulationError.h"

namespace simkit {

struct Session::SlotState {
  int32_t Actor = 0;
  bool Local = false;   // this peer produces the slot's records
  bool Polled = false;  // and asks the input-poll callback for them
  bool Left = false;
  int32_t LeftAfter = INT32_MAX;  // the zero record from the tick after this one
  int32_t Contiguous = 0;         // every record up to this tick is confirmed
  std::vector<InputRecord> Confirmed = std::vector<InputRecord>(Window);
  std::vector<int32_t> ConfirmedTick = std::vector<int32_t>(Window, -1);
  std::vector<InputRecord> Used = std::vector<InputRecord>(Window);  // what the predicted ticks used
  std::vector<int32_t> UsedTick = std::vector<int32_t>(Window, -1);
  std::optional<std::vector<uint8_t>> PendingData;  // rides on the next record produced
};

struct Session::PeerState {
  int32_t Actor = 0;
  bool Present = true;
  bool Heard = false;
  int32_t Ack = 0;         // newest tick of our records the peer holds whole
  int32_t RemoteTick = 0;  // newest tick the peer said it simulated
  int32_t Rtt = 0;         // smoothed round trip, ticks
  std::vector<CheckedSum> Checksums = std::vector<CheckedSum>(Window);
};

namespace {

constexpr size_t Ring(int32_t tick) { return static_cast<size_t>(tick) % Session::Window; }
const InputRecord kZero{};

std::string Hex64(uint64_t v) {
  static const char* digits = "0123456789abcdef";
  std::string s(16, '0');
  for (int i = 15; i >= 0; --i, v >>= 4) s[static_cast<size_t>(i)] = digits[v & 15];
  return s;
}

// The canonical network form: trailing zero bytes dropped (the game reads missing bytes as zero).
void Canonicalize(InputRecord& r) {
  while (r.Size > 0 && r.Bytes[r.Size - 1u] == 0) --r.Size;
}

}  // namespace

std::string DesyncReport::Describe() const {
  std::string s = "desync at tick " + std::to_string(Tick);
  if (RemoteActor >= 0) s += " with actor " + std::to_string(RemoteActor);
  s += ": checksum " + Hex64(LocalChecksum) + " vs " + Hex64(RemoteChecksum);
  if (Difference) s += "; first difference: " + Difference->Describe();
  return s;
}

Result<std::unique_ptr<Session>> Session::Create(FrameContext& context, FrameFactory makeFrame, SessionGame& game,
                                                 StartParameters start, SessionConfig config) {
  using R = Result<std::unique_ptr<Session>>;
  if (!makeFrame) return R::Fail("session: no frame factory");
  if (config.PlayerCount < 1 || config.PlayerCount > Frame::kMaxPlayerSlots)
    return R::Fail("session: player count " + std::to_string(config.PlayerCount) + " out of range");
  if (config.PlayerCount > game.MaxPlayerCount())
    return R::Fail("session: player count " + std::to_string(config.PlayerCount) + " beyond the match's " +
                   std::to_string(game.MaxPlayerCount()));
  if (game.MaxInputBytes() > InputRecord::MaxBytes) return R::Fail("session: the game's input form exceeds 64 bytes");
  std::set<int32_t> local;
  for (int32_t slot : config.LocalSlots) {
    if (config.Mode == SessionMode::Multiplayer) break;  // checked against the room below
    if (slot < 0 || slot >= config.PlayerCount || !local.insert(slot).second)
      return R::Fail("session: local slot " + std::to_string(slot) + " is not a distinct slot below the player count");
  }
  if (config.ChecksumInterval < 1) return R::Fail("session: checksum interval must be positive");
  switch (config.Mode) {
    case SessionMode::Multiplayer: {
      if (!config.Transport) return R::Fail("session: multiplayer needs a transport");
      // The actors present now, ascending.
      std::vector<int32_t> present = config.Transport->Peers();
      present.push_back(config.Transport->LocalActor());
      std::sort(present.begin(), present.end());
      if (std::adjacent_find(present.begin(), present.end()) != present.end())
        return R::Fail("session: the room lists the local actor among its peers");
      // The slot table: given, the room's players when it closed (the same on every peer), of whom
      // some may have left since; otherwise the actors present now. Ascending; own slots 0..n-1.
      std::vector<int32_t> actors = config.SlotActors.empty() ? present : config.SlotActors;
      if (!config.SlotActors.empty()) {
        if (std::adjacent_find(actors.begin(), actors.end(), std::greater_equal<int32_t>()) != actors.end())
          return R::Fail("session: the slot table is not in ascending actor order");
        for (int32_t actor : present)
          if (!std::binary_search(actors.begin(), actors.end(), actor))
            return R::Fail("session: the slot table disagrees with the room (actor " + std::to_string(actor) +
                           " is not in it)");
      }
      if (static_cast<int32_t>(actors.size()) != config.PlayerCount)
        return R::Fail("session: player count " + std::to_string(config.PlayerCount) + " but the " +
                       (config.SlotActors.empty() ? "room holds " : "slot table holds ") + std::to_string(actors.size()) +
                       " players");
      const int32_t own = static_cast<int32_t>(std::find(actors.begin(), actors.end(), config.Transport->LocalActor()) -
                                               actors.begin());
      if (config.LocalSlots != std::vector<int32_t>{own})
        return R::Fail("session: the local slot must be " + std::to_string(own) + ", the local actor's place in the room");
      if (config.PlayerCount > InputsMessage::MaxSlots * 8 || config.PlayerCount > 255)
        return R::Fail("session: too many players for the input messages");
      config.SlotActors = actors;
      break;
    }
    case SessionMode::Replay:
      if (!config.Playback) return R::Fail("session: replay mode needs a replay");
      if (config.Playback->PlayerCount != config.PlayerCount) return R::Fail("session: the replay's player count differs");
      if (config.Playback->TickLengthRaw != start.DeltaTime.RawValue)
        return R::Fail("session: the replay was recorded with another tick length");
      config.LocalSlots.clear();
      break;
    case SessionMode::Local:
    case SessionMode::SyncTest:
      break;
  }
  return std::unique_ptr<Session>(new Session(context, std::move(makeFrame), game, std::move(start), std::move(config)));
}

Session::Session(FrameContext& context, FrameFactory makeFrame, SessionGame& game, StartParameters start,
                 SessionConfig config)
    : context_(context), game_(game), start_(std::move(start)), config_(std::move(config)), simulation_(context) {
  verified_ = makeFrame();
  if (!verified_) throw SimulationError("a session needs frames");
  slots_.resize(static_cast<size_t>(config_.PlayerCount));
  applied_.resize(slots_.size(), &kZero);
  const bool multiplayer = config_.Mode == SessionMode::Multiplayer;
  for (size_t s = 0; s < slots_.size(); ++s) {
    const int32_t slot = static_cast<int32_t>(s);
    const bool polled = std::find(config_.LocalSlots.begin(), config_.LocalSlots.end(), slot) != config_.LocalSlots.end();
    slots_[s].Polled = polled;
    slots_[s].Local = config_.Mode == SessionMode::Replay ? false : (multiplayer ? polled : true);
    if (multiplayer) slots_[s].Actor = config_.SlotActors[s];
  }
  if (multiplayer) {
    predicted_ = makeFrame();
    delivered_.resize(Window);
    deliveredTick_.assign(Window, -1);
    ownChecksums_.resize(Window);
    sentAt_.assign(Window, 0);
    // A player of the slot table who is gone by the start holds the zero record from tick 1 on
    // every peer alike; nobody waits for its inputs or reports its leaving.
    const std::vector<int32_t> present = config_.Transport->Peers();
    for (size_t s = 0; s < slots_.size(); ++s) {
      const int32_t actor = config_.SlotActors[s];
      if (actor == config_.Transport->LocalActor()) continue;
      PeerState p;
      p.Actor = actor;
      if (std::find(present.begin(), present.end(), actor) == present.end()) {
        p.Present = false;
        slots_[s].Left = true;
        slots_[s].LeftAfter = 0;
      }
      peers_.push_back(std::move(p));
    }
    if (config_.KeptVerifiedSnapshots > 0) {
      snapshots_.resize(static_cast<size_t>(config_.KeptVerifiedSnapshots));
      snapshotTicks_.assign(snapshots_.size(), -1);
    }
  }
  if (config_.Mode == SessionMode::SyncTest) {
    scratch_ = makeFrame();
    for (int32_t i = 0; i <= SyncTestDistance; ++i) saved_.push_back(makeFrame());
    savedChecksums_.assign(saved_.size(), 0);
  }
  if (config_.RecordReplay) {
    recorded_.TickLengthRaw = start_.DeltaTime.RawValue;
    recorded_.PlayerCount = config_.PlayerCount;
    recorded_.ChecksumInterval = config_.ChecksumInterval;
    recorded_.ContentHash = config_.ContentHash;
    recorded_.Config = config_.ConfigBytes;
  }
  beforeSystems_ = [this](Frame& f) { applyInputs(f); };
}

Session::~Session() {
  for (size_t i = 0; i < delivered_.size(); ++i) releaseDelivered(static_cast<int32_t>(i));
}

bool Session::IsLocalSlot(int32_t slot) const {
  return std::find(config_.LocalSlots.begin(), config_.LocalSlots.end(), slot) != config_.LocalSlots.end();
}

int32_t Session::ActorOfSlot(int32_t slot) const {
  if (config_.Mode != SessionMode::Multiplayer || slot < 0 || slot >= config_.PlayerCount) return -1;
  return slots_[static_cast<size_t>(slot)].Actor;
}

bool Session::PlaybackFinished() const {
  return config_.Mode == SessionMode::Replay && verifiedTick_ >= config_.Playback->TickCount;
}

const std::vector<uint8_t>* Session::VerifiedSnapshot(int32_t tick) const {
  for (size_t i = 0; i < snapshots_.size(); ++i)
    if (snapshotTicks_[i] == tick) return &snapshots_[i];
  return nullptr;
}

void Session::Start() {
  if (started_) throw SimulationError("the session has already started");
  simulation_.Start(*verified_, start_);
  started_ = true;
  if (config_.Mode == SessionMode::SyncTest) {
    context_.Hooks.Restore(*saved_[0], *verified_);
    savedChecksums_[0] = verified_->CalculateChecksum();
  }
  if (OnGameStarted) OnGameStarted(*this);
}

bool Session::SendPlayerData(PlayerRef player, std::vector<uint8_t> bytes) {
  const int32_t slot = player.Slot();
  if (slot < 0 || slot >= config_.PlayerCount || bytes.size() > PlayerDataMessage::MaxBytes) return false;
  SlotState& s = slots_[static_cast<size_t>(slot)];
  if (!s.Local) return false;
  s.PendingData = std::move(bytes);
  return true;
}

void Session::SetPredictionArea(FPVector2 center, FP radius) {
  areaSet_ = true;
  areaCenter_ = center;
  areaRadius_ = radius;
}

void Session::ClearPredictionArea() { areaSet_ = false; }

void Session::Update(double seconds) {
  if (!(seconds > 0)) seconds = 0;
  advance(static_cast<int64_t>(std::llround(std::min(seconds, 3600.0) * 60.0 * static_cast<double>(TickUnits))));
}

void Session::advance(int64_t units) {
  if (!started_) throw SimulationError("the session has not started");
  const bool multiplayer = config_.Mode == SessionMode::Multiplayer;
  if (multiplayer) {
    receive();
    checkMembership();
    advanceVerified();
  }
  units_ += units;
  while (units_ >= TickUnits) {
    units_ -= TickUnits;
    ++localTime_;
    if (stopped_ || PlaybackFinished() || (config_.LastTick > 0 && predictedTick_ >= config_.LastTick)) continue;
    tick();
  }
  if (multiplayer) send();
}

void Session::tick() {
  const int32_t t = predictedTick_ + 1;
  switch (config_.Mode) {
    case SessionMode::Local:
    case SessionMode::SyncTest:
    case SessionMode::Replay:
      pollLocal(t);
      verifyNext();
      predictedTick_ = verifiedTick_;
      if (config_.Mode == SessionMode::SyncTest) syncCheck(false);
      return;
    case SessionMode::Multiplayer:
      break;
  }
  if (predictedTick_ - verifiedTick_ >= MaxPrediction) {
    ++stats_.StalledTicks;
    return;
  }
  if (aheadOfPeers()) {
    ++stats_.SkippedTicks;
    return;
  }
  pollLocal(t);
  if (predictedTick_ == verifiedTick_ && canVerify(t)) {
    verifyNext();
    predictedTick_ = verifiedTick_;
    return;
  }
  if (predictedTick_ == verifiedTick_) {
    context_.Hooks.Restore(*predicted_, *verified_);
    chainCulled_ = false;
  }
  simulate(*predicted_, t, false, areaSet_);
  chainCulled_ = chainCulled_ || areaSet_;
  predictedTick_ = t;
  deliverPredicted(*predicted_, t);
}

void Session::pollLocal(int32_t t) {
  if (config_.Mode == SessionMode::Replay) {
    const Replay& replay = *config_.Playback;
    for (int32_t s = 0; s < config_.PlayerCount; ++s) confirm(s, t, replay.RecordOf(t, s));
    for (const Replay::PlayerData& d : replay.Data)
      if (d.Tick == t) landings_[{t, d.Slot}] = std::make_shared<const std::vector<uint8_t>>(d.Bytes);
    return;
  }
  for (size_t s = 0; s < slots_.size(); ++s) {
    SlotState& slot = slots_[s];
    if (!slot.Local) continue;
    InputRecord record;
    if (slot.Polled && OnPollInput) {
      BitStream out = BitStream::ForWriting(game_.MaxInputBytes());
      InputPoll poll{PlayerRef::FromSlot(static_cast<int32_t>(s)), t, &out, false};
      OnPollInput(poll);
      if (!out.Failed()) {
        const std::vector<uint8_t> bytes = out.UsedBytes();
        if (record.SetData(bytes)) record.Repeatable = poll.Repeatable;
      }
      Canonicalize(record);
    }
    if (slot.PendingData) {
      auto bytes = std::make_shared<const std::vector<uint8_t>>(std::move(*slot.PendingData));
      slot.PendingData.reset();
      record.HasPlayerData = true;
      record.PlayerDataLength = static_cast<uint32_t>(bytes->size());
      record.PlayerDataHash = XXH64(bytes->data(), bytes->size(), 0);
      landings_[{t, static_cast<int32_t>(s)}] = bytes;
      if (config_.Mode == SessionMode::Multiplayer && config_.Transport->Connected()) {
        PlayerDataMessage m{config_.Transport->LocalActor(), static_cast<int32_t>(s), t, *bytes};
        Encode(m, messageBuffer_);
        config_.Transport->Announce(messageBuffer_);
      }
    }
    confirm(static_cast<int32_t>(s), t, record);
  }
  if (config_.Mode == SessionMode::Multiplayer) sentAt_[Ring(t)] = localTime_;
}

void Session::confirm(int32_t slot, int32_t tick, const InputRecord& record) {
  SlotState& s = slots_[static_cast<size_t>(slot)];
  const size_t i = Ring(tick);
  s.Confirmed[i] = record;
  s.ConfirmedTick[i] = tick;
  if (tick <= predictedTick_ && s.UsedTick[i] == tick && !(s.Used[i] == record)) mispredicted_ = true;
  while (s.ConfirmedTick[Ring(s.Contiguous + 1)] == s.Contiguous + 1) ++s.Contiguous;
}

bool Session::confirmed(int32_t slot, int32_t tick) const { return confirmedRecord(slot, tick) != nullptr; }

const InputRecord* Session::confirmedRecord(int32_t slot, int32_t tick) const {
  const SlotState& s = slots_[static_cast<size_t>(slot)];
  if (tick > s.LeftAfter) return &kZero;
  const size_t i = Ring(tick);
  return s.ConfirmedTick[i] == tick ? &s.Confirmed[i] : nullptr;
}

const std::shared_ptr<const std::vector<uint8_t>>* Session::landingFor(int32_t slot, int32_t tick,
                                                                      const InputRecord& record) const {
  if (!record.HasPlayerData) return nullptr;
  auto it = landings_.find({tick, slot});
  if (it == landings_.end()) return nullptr;
  const std::vector<uint8_t>& bytes = *it->second;
  if (bytes.size() != record.PlayerDataLength || XXH64(bytes.data(), bytes.size(), 0) != record.PlayerDataHash)
    return nullptr;
  return &it->second;
}

bool Session::canVerify(int32_t tick) const {
  for (int32_t s = 0; s < config_.PlayerCount; ++s) {
    const InputRecord* r = confirmedRecord(s, tick);
    if (!r) return false;
    if (r->HasPlayerData && !landingFor(s, tick, *r)) return false;
  }
  return true;
}

const InputRecord& Session::inputFor(int32_t slot, int32_t tick, bool verifiedRun) {
  if (const InputRecord* r = confirmedRecord(slot, tick)) {
    if (!verifiedRun) {
      SlotState& s = slots_[static_cast<size_t>(slot)];
      s.Used[Ring(tick)] = *r;
      s.UsedTick[Ring(tick)] = tick;
    }
    return *r;
  }
  if (verifiedRun) throw SimulationError("verifying a tick without its inputs");
  SlotState& s = slots_[static_cast<size_t>(slot)];
  InputRecord prediction;
  for (int32_t k = tick - 1; k >= 1 && k > tick - Window; --k) {
    if (const InputRecord* r = confirmedRecord(slot, k)) {
      prediction = r->Prediction();
      break;
    }
  }
  s.Used[Ring(tick)] = prediction;
  s.UsedTick[Ring(tick)] = tick;
  return s.Used[Ring(tick)];
}

void Session::simulate(Frame& frame, int32_t tick, bool verifiedRun, bool culling) {
  CullingState& area = context_.Hooks.Culling;
  area.Active = culling;
  area.Center = areaCenter_;
  area.Radius = areaRadius_;
  simulatingTick_ = tick;
  simulatingVerified_ = verifiedRun;
  try {
    simulation_.Step(frame, beforeSystems_);
  } catch (...) {
    area.Active = false;
    throw;
  }
  area.Active = false;
  if (frame.Number() != tick) throw SimulationError("the session simulated the wrong tick");
}

void Session::applyInputs(Frame& frame) {
  const int32_t t = simulatingTick_;
  for (int32_t s = 0; s < config_.PlayerCount; ++s) {
    const InputRecord& r = inputFor(s, t, simulatingVerified_);
    applied_[static_cast<size_t>(s)] = &r;
    // Records are held without their trailing zero bytes (Canonicalize); the game reads them
    // zero-extended to its whole form, as they were written.
    BitStream in = BitStream::ForReading(std::span<const uint8_t>(r.Bytes.data(), game_.MaxInputBytes()));
    game_.ApplyInput(frame, PlayerRef::FromSlot(s), in);
  }
  for (int32_t s = 0; s < config_.PlayerCount; ++s) {
    const auto* bytes = landingFor(s, t, *applied_[static_cast<size_t>(s)]);
    if (!bytes) continue;
    const PlayerRef player = PlayerRef::FromSlot(s);
    frame.SetPlayerData(player, {t, *bytes});
    RaiseSignal(frame, &ISignalOnPlayerDataSet::OnPlayerDataSet, frame, player);
  }
}

void Session::advanceVerified() {
  const int32_t before = verifiedTick_;
  while (verifiedTick_ < predictedTick_ && canVerify(verifiedTick_ + 1)) verifyNext();
  if (verifiedTick_ == before) return;
  if (predictedTick_ > verifiedTick_ && (mispredicted_ || chainCulled_ || areaSet_)) repredict();
  if (predictedTick_ == verifiedTick_) chainCulled_ = false;
  mispredicted_ = false;
}

void Session::verifyNext() {
  const int32_t t = verifiedTick_ + 1;
  simulate(*verified_, t, true, false);
  verifiedTick_ = t;
  deliverVerified(*verified_, t);
  afterVerified(t);
}

void Session::repredict() {
  ++stats_.Rollbacks;
  context_.Hooks.Restore(*predicted_, *verified_);
  chainCulled_ = false;
  for (int32_t t = verifiedTick_ + 1; t <= predictedTick_; ++t) {
    simulate(*predicted_, t, false, areaSet_);
    chainCulled_ = chainCulled_ || areaSet_;
    ++stats_.ResimulatedTicks;
    deliverPredicted(*predicted_, t);
  }
}

void Session::afterVerified(int32_t t) {
  Frame& v = *verified_;
  const bool multiplayer = config_.Mode == SessionMode::Multiplayer;
  if (config_.RecordReplay) {
    recorded_.TickCount = t;
    for (int32_t s = 0; s < config_.PlayerCount; ++s) {
      const InputRecord& r = *applied_[static_cast<size_t>(s)];
      recorded_.Records.push_back(r);
      if (const auto* bytes = landingFor(s, t, r)) recorded_.Data.push_back({t, s, **bytes});
    }
    if (t % config_.ChecksumInterval == 0) recorded_.Checksums.push_back({t, v.CalculateChecksum()});
  }
  if (config_.Mode == SessionMode::SyncTest) {
    const size_t i = static_cast<size_t>(t) % saved_.size();
    context_.Hooks.Restore(*saved_[i], v);
    savedChecksums_[i] = v.CalculateChecksum();
  }
  if (config_.Mode == SessionMode::Replay) {
    if (auto expected = config_.Playback->ChecksumAt(t)) {
      const uint64_t actual = v.CalculateChecksum();
      if (actual != *expected) {
        DesyncReport report;
        report.Tick = t;
        report.LocalChecksum = actual;
        report.RemoteChecksum = *expected;
        reportDesync(std::move(report), true);
      }
    }
  }
  if (multiplayer) {
    uint64_t sum = 0;
    if (!snapshots_.empty()) {
      const size_t i = static_cast<size_t>(t) % snapshots_.size();
      const size_t size = v.Serialize(snapshotScratch_);
      snapshots_[i].assign(snapshotScratch_.begin(), snapshotScratch_.begin() + static_cast<std::ptrdiff_t>(size));
      snapshotTicks_[i] = t;
      sum = XXH64(snapshots_[i].data(), snapshots_[i].size(), 0);
    } else {
      sum = v.CalculateChecksum();
    }
    ownChecksums_[Ring(t)] = {t, sum};
    lastChecksum_ = {t, sum};
    for (PeerState& p : peers_) {
      const CheckedSum& remote = p.Checksums[Ring(t)];
      if (remote.Tick == t) compareChecksum(p.Actor, t, remote.Value);
    }
  }
  // Set-up records of ticks no check or replay will simulate again.
  const int32_t keep = t - Window;
  while (!landings_.empty() && landings_.begin()->first.first < keep) landings_.erase(landings_.begin());
  if (OnVerifiedTick) OnVerifiedTick(t, v);
}

void Session::deliverVerified(Frame& frame, int32_t tick) {
  EventList& raised = frame.RaisedEvents();
  if (config_.Mode != SessionMode::Multiplayer) {
    events_.DeliverTick(raised, /*predicted=*/false);
    return;
  }
  const int32_t index = static_cast<int32_t>(Ring(tick));
  EventList& store = delivered_[static_cast<size_t>(index)];
  if (deliveredTick_[static_cast<size_t>(index)] != tick) releaseDelivered(index);
  // The n-th occurrence of a (id, hash) in the verified run matches the n-th one delivered.
  std::vector<uint8_t>& matched = matchedScratch_;
  matched.assign(store.size(), 0);
  for (const auto& e : raised) {
    if (!e) continue;
    if (e->Synced()) {
      events_.Deliver(*e);
      continue;
    }
    bool found = false;
    for (size_t i = 0; i < store.size(); ++i) {
      if (!matched[i] && store[i]->Id() == e->Id() && store[i]->GetHashCode() == e->GetHashCode()) {
        matched[i] = 1;
        found = true;
        break;
      }
    }
    if (!found) events_.Deliver(*e);
  }
  for (size_t i = 0; i < store.size(); ++i)
    if (!matched[i]) events_.DeliverCancelled(*store[i]);
  releaseDelivered(index);
}

void Session::deliverPredicted(Frame& frame, int32_t tick) {
  const int32_t index = static_cast<int32_t>(Ring(tick));
  if (deliveredTick_[static_cast<size_t>(index)] != tick) {
    releaseDelivered(index);
    deliveredTick_[static_cast<size_t>(index)] = tick;
  }
  EventList& store = delivered_[static_cast<size_t>(index)];
  EventList& raised = frame.RaisedEvents();
  // Keys first: delivered events leave the frame's list as they go.
  std::vector<std::pair<int32_t, int32_t>>& keys = keyScratch_;
  keys.clear();
  for (const auto& e : raised) keys.emplace_back(e && !e->Synced() ? e->Id() : -1, e ? e->GetHashCode() : 0);
  for (size_t i = 0; i < raised.size(); ++i) {
    if (keys[i].first < 0) continue;
    // This event is occurrence n of its key in this run; it was delivered before when the store
    // holds at least n of that key.
    const auto n = std::count(keys.begin(), keys.begin() + static_cast<std::ptrdiff_t>(i) + 1, keys[i]);
    const auto held = std::count_if(store.begin(), store.end(), [&](const std::unique_ptr<EventBase>& d) {
      return d->Id() == keys[i].first && d->GetHashCode() == keys[i].second;
    });
    if (held >= n) continue;
    events_.Deliver(*raised[i]);
    // Kept for the verdict when the tick is verified; the frame gives back only what it still holds.
    store.push_back(std::move(raised[i]));
  }
}

void Session::releaseDelivered(int32_t index) {
  EventList& store = delivered_[static_cast<size_t>(index)];
  for (auto& e : store) context_.Events().Release(std::move(e));
  store.clear();
  deliveredTick_[static_cast<size_t>(index)] = -1;
}

void Session::syncCheck(bool final) {
  if (stopped_) return;
  const int32_t v = verifiedTick_;
  if (v == checkedTick_ || (!final && v - checkedTick_ < SyncTestDistance)) return;
  const size_t n = saved_.size();
  context_.Hooks.Restore(*scratch_, *saved_[static_cast<size_t>(checkedTick_) % n]);
  for (int32_t t = checkedTick_ + 1; t <= v; ++t) {
    simulate(*scratch_, t, true, false);
    scratch_->ReleaseEvents();
    const uint64_t sum = scratch_->CalculateChecksum();
    const size_t i = static_cast<size_t>(t) % n;
    if (sum != savedChecksums_[i]) {
      DesyncReport report;
      report.Tick = t;
      report.LocalChecksum = savedChecksums_[i];
      report.RemoteChecksum = sum;
      report.Difference = CompareFrames(*saved_[i], *scratch_);
      reportDesync(std::move(report), true);
      return;
    }
  }
  checkedTick_ = v;
}

void Session::Finish() {
  if (!started_) return;
  if (config_.Mode == SessionMode::SyncTest) syncCheck(true);
  if (config_.RecordReplay && recorded_.TickCount > 0 &&
      (recorded_.Checksums.empty() || recorded_.Checksums.back().Tick != recorded_.TickCount))
    recorded_.Checksums.push_back({recorded_.TickCount, verified_->CalculateChecksum()});
}

void Session::reportDesync(DesyncReport report, bool stop) {
  if (stop) stopped_ = true;
  if (desync_) return;
  desync_ = std::move(report);
  if (OnDesync) OnDesync(*desync_);
}

// ---- multiplayer

Session::PeerState* Session::peer(int32_t actor) {
  for (PeerState& p : peers_)
    if (p.Actor == actor) return &p;
  return nullptr;
}

std::vector<int32_t> Session::slotsOf(int32_t actor) const {
  std::vector<int32_t> out;
  for (size_t s = 0; s < slots_.size(); ++s)
    if (slots_[s].Actor == actor) out.push_back(static_cast<int32_t>(s));
  return out;
}

int32_t Session::masterActor() const {
  int32_t master = config_.Transport->LocalActor();
  for (const PeerState& p : peers_)
    if (p.Present) master = std::min(master, p.Actor);
  return master;
}

void Session::receive() {
  InputTransport& transport = *config_.Transport;
  TransportMessage m;
  while (transport.Receive(m)) {
    PeerState* from = peer(m.Sender);
    const auto kind = KindOf(m.Bytes);
    // Unreliable input from a peer no longer present is ignored: its last held tick was reported.
    if (!from || !kind || (!m.Reliable && (!from->Present || *kind != MessageKind::Inputs))) {
      ++stats_.MessagesDropped;
      continue;
    }
    bool ok = false;
    switch (*kind) {
      case MessageKind::Inputs:
        if ((ok = Decode(m.Bytes, inbound_) && inbound_.Sender == m.Sender)) onInputs(inbound_);
        break;
      case MessageKind::PlayerData: {
        PlayerDataMessage d;
        if ((ok = m.Reliable && Decode(m.Bytes, d) && d.Sender == m.Sender)) onPlayerData(d);
        break;
      }
      case MessageKind::LeaveReport: {
        LeaveReportMessage r;
        if ((ok = m.Reliable && Decode(m.Bytes, r) && r.Sender == m.Sender)) onLeaveReport(r);
        break;
      }
      case MessageKind::LeaveTick: {
        LeaveTickMessage l;
        if ((ok = m.Reliable && Decode(m.Bytes, l) && l.Sender == m.Sender)) onLeaveTick(l);
        break;
      }
    }
    if (!ok) ++stats_.MessagesDropped;
  }
}

void Session::onInputs(const InputsMessage& m) {
  PeerState& p = *peer(m.Sender);
  // Every slot must be the sender's; a message naming another's slot is refused whole.
  for (uint8_t slot : m.Slots) {
    if (slot >= slots_.size() || slots_[slot].Actor != m.Sender) {
      ++stats_.MessagesDropped;
      return;
    }
  }
  p.Heard = true;
  p.RemoteTick = std::max(p.RemoteTick, m.SenderTick);
  if (m.Ack > p.Ack && m.Ack <= predictedTick_) {
    const int64_t sample = localTime_ - sentAt_[Ring(m.Ack)];
    if (sample >= 0 && sample < 4 * Window) {
      p.Rtt = p.Rtt == 0 ? static_cast<int32_t>(sample) : static_cast<int32_t>((7 * int64_t{p.Rtt} + sample + 7) / 8);
    }
    p.Ack = m.Ack;
  }
  const size_t width = m.Slots.size();
  for (int32_t k = 0; k < m.TickCount; ++k) {
    const int32_t t = m.FirstTick + k;
    // Ticks already verified, or too far ahead for the window, are dropped.
    if (t <= verifiedTick_ || t > verifiedTick_ + Window - 2 * MaxPrediction) continue;
    for (size_t i = 0; i < width; ++i) {
      const int32_t slot = m.Slots[i];
      if (confirmed(slot, t) || t > slots_[static_cast<size_t>(slot)].LeftAfter) continue;
      InputRecord r = m.Records[static_cast<size_t>(k) * width + i];
      Canonicalize(r);
      confirm(slot, t, r);
    }
  }
  if (m.ChecksumTick > 0) {
    p.Checksums[Ring(m.ChecksumTick)] = {m.ChecksumTick, m.Checksum};
    const CheckedSum& own = ownChecksums_[Ring(m.ChecksumTick)];
    if (own.Tick == m.ChecksumTick) compareChecksum(p.Actor, m.ChecksumTick, m.Checksum);
  }
}

void Session::onPlayerData(const PlayerDataMessage& m) {
  // Only the slot's owner may send its record.
  if (m.Slot >= config_.PlayerCount || slots_[static_cast<size_t>(m.Slot)].Actor != m.Sender || m.Tick <= verifiedTick_ ||
      m.Tick > verifiedTick_ + Window) {
    ++stats_.MessagesDropped;
    return;
  }
  landings_[{m.Tick, m.Slot}] = std::make_shared<const std::vector<uint8_t>>(m.Bytes);
}

void Session::onLeaveReport(const LeaveReportMessage& m) {
  const std::vector<int32_t> leaverSlots = slotsOf(m.Leaver);
  if (leaverSlots.empty() || m.Leaver == config_.Transport->LocalActor()) return;
  leaveReports_[m.Leaver][m.Sender] = m.LastHeld;
  // The reporter's copies of the leaver's records fill what this peer missed.
  for (const auto& e : m.Entries) {
    if (std::find(leaverSlots.begin(), leaverSlots.end(), e.Slot) == leaverSlots.end()) continue;
    if (e.Tick <= verifiedTick_ || e.Tick > verifiedTick_ + Window - 2 * MaxPrediction || confirmed(e.Slot, e.Tick)) continue;
    InputRecord r = e.Record;
    Canonicalize(r);
    confirm(e.Slot, e.Tick, r);
  }
  announceLeaveTicks();
}

void Session::onLeaveTick(const LeaveTickMessage& m) {
  if (m.Sender != masterActor() && peer(m.Sender) == nullptr) return;
  applyLeaveTick(m.Leaver, m.LastTick);
}

void Session::applyLeaveTick(int32_t leaver, int32_t lastTick) {
  for (int32_t s : slotsOf(leaver)) {
    SlotState& slot = slots_[static_cast<size_t>(s)];
    if (slot.LeftAfter != INT32_MAX) continue;
    slot.Left = true;
    slot.LeftAfter = lastTick;
    mispredicted_ = true;
  }
}

void Session::checkMembership() {
  InputTransport& transport = *config_.Transport;
  const std::vector<int32_t> present = transport.Connected() ? transport.Peers() : std::vector<int32_t>{};
  for (PeerState& p : peers_) {
    if (!p.Present || std::find(present.begin(), present.end(), p.Actor) != present.end()) continue;
    p.Present = false;
    // Report the newest tick of the leaver's input held whole, with the records, to everyone.
    const std::vector<int32_t> leaverSlots = slotsOf(p.Actor);
    LeaveReportMessage report;
    report.Sender = transport.LocalActor();
    report.Leaver = p.Actor;
    report.LastHeld = INT32_MAX;
    for (int32_t s : leaverSlots) report.LastHeld = std::min(report.LastHeld, slots_[static_cast<size_t>(s)].Contiguous);
    for (int32_t s : leaverSlots) slots_[static_cast<size_t>(s)].Left = true;
    const int32_t from = std::max(1, report.LastHeld - 2 * MaxPrediction * 2 + 1);
    for (int32_t t = from; t <= report.LastHeld; ++t) {
      for (int32_t s : leaverSlots) {
        const InputRecord* r = confirmedRecord(s, t);
        if (r && report.Entries.size() < static_cast<size_t>(LeaveReportMessage::MaxEntries))
          report.Entries.push_back({s, t, *r});
      }
    }
    leaveReports_[p.Actor][report.Sender] = report.LastHeld;
    if (transport.Connected()) {
      Encode(report, messageBuffer_);
      transport.Announce(messageBuffer_);
    }
  }
  announceLeaveTicks();
}

void Session::announceLeaveTicks() {
  InputTransport& transport = *config_.Transport;
  if (masterActor() != transport.LocalActor()) return;
  for (auto& [leaver, reports] : leaveReports_) {
    const std::vector<int32_t> leaverSlots = slotsOf(leaver);
    if (leaverSlots.empty() || slots_[static_cast<size_t>(leaverSlots[0])].LeftAfter != INT32_MAX) continue;
    const PeerState* gone = peer(leaver);
    if (!gone || gone->Present) continue;
    // Every peer still present, and this one, must have reported.
    bool all = reports.count(transport.LocalActor()) != 0;
    for (const PeerState& p : peers_)
      if (p.Present && !reports.count(p.Actor)) all = false;
    if (!all) continue;
    int32_t last = 0;
    for (const auto& [reporter, held] : reports) {
      const PeerState* r = peer(reporter);
      if (reporter == transport.LocalActor() || (r && r->Present)) last = std::max(last, held);
    }
    LeaveTickMessage m{transport.LocalActor(), leaver, last};
    if (transport.Connected()) {
      Encode(m, messageBuffer_);
      transport.Announce(messageBuffer_);
    }
    applyLeaveTick(leaver, last);
  }
}

void Session::compareChecksum(int32_t actor, int32_t tick, uint64_t value) {
  const CheckedSum& own = ownChecksums_[Ring(tick)];
  if (own.Tick != tick || own.Value == value) return;
  DesyncReport report;
  report.Tick = tick;
  report.RemoteActor = actor;
  report.LocalChecksum = own.Value;
  report.RemoteChecksum = value;
  reportDesync(std::move(report), false);
}

bool Session::aheadOfPeers() const {
  // Level peers see each other half a round trip behind; further ahead than that, wait.
  for (const PeerState& p : peers_) {
    if (!p.Present || !p.Heard) continue;
    if (predictedTick_ - p.RemoteTick > p.Rtt / 2 + 1) return true;
  }
  return false;
}

void Session::send() {
  InputTransport& transport = *config_.Transport;
  if (!transport.Connected()) return;
  InputsMessage& m = outbound_;
  m.Sender = transport.LocalActor();
  m.SenderTick = predictedTick_;
  m.ChecksumTick = lastChecksum_.Tick > 0 ? lastChecksum_.Tick : 0;
  m.Checksum = lastChecksum_.Tick > 0 ? lastChecksum_.Value : 0;
  m.Slots.clear();
  for (int32_t s : config_.LocalSlots) m.Slots.push_back(static_cast<uint8_t>(s));
  for (const PeerState& p : peers_) {
    if (!p.Present) continue;
    int32_t ack = INT32_MAX;
    for (int32_t s : slotsOf(p.Actor)) ack = std::min(ack, slots_[static_cast<size_t>(s)].Contiguous);
    m.Ack = ack == INT32_MAX ? 0 : ack;
    // Every record the peer has not acknowledged, oldest first, as many as one message carries.
    m.FirstTick = std::max(p.Ack + 1, predictedTick_ - Window + 1);
    m.FirstTick = std::max(m.FirstTick, 1);
    m.TickCount = std::clamp(predictedTick_ - m.FirstTick + 1, 0, InputsMessage::MaxTicks);
    m.Records.clear();
    for (int32_t k = 0; k < m.TickCount; ++k) {
      for (int32_t s : config_.LocalSlots) {
        const InputRecord* r = confirmedRecord(s, m.FirstTick + k);
        m.Records.push_back(r ? *r : InputRecord{});
      }
    }
    Encode(m, messageBuffer_);
    transport.Send(p.Actor, messageBuffer_);
  }
}

}  // namespace simkit
