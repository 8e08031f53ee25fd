#include "app/RelayMatch.h"

#include <fmt/core.h>

#include <chrono>
#include <cmath>
#include <map>
#include <thread>

#include "client/match/MatchConnection.h"
#include "client/match/MatchContent.h"
#include "client/match/MatchScenes.h"
#include "client/match/FixedPoint.h"
#include "client/match/MatchSetup.h"
#include "client/match/RoomPropertyExtensions.h"
#include "client/match/RoomProtocol.h"
#include "client/server/ClientStartup.h"
#include "client/server/TableResources.h"
#include "client/server/UserData.h"
#include "platform/engine/App.h"
#include "platform/rooms/RelayWire.h"
#include "platform/simkit/Runner.h"
#include "simulation/HeadlessScripts.h"
#include "simulation/model/Frame.h"
#include "simulation/model/Input.h"
#include "simulation/model/RuntimeConfig.h"
#include "simulation/specs/SpawnPositionSpec.h"

namespace relaymatch {

namespace {

using Krothals::MatchConnection;
namespace Protocol = Krothals::RoomProtocol;
using Krothals::RoomPropertyExtensions::TryGetCustomProperties;

constexpr double kFrameSeconds = 1.0 / 60;
// After the match is over here, the others may still need this peer's last inputs.
constexpr int kLingerFrames = 120;
// The countdown (31 s at most), 20 minutes of match and the slack of a slow start.
constexpr double kWallCapSeconds = 31 + 20 * 60 + 120;
constexpr const char* kMapPath = "Resources/DB/Map1";

// Where the local marker comes to rest: the start point the master sent ("PositionX",
// "PositionY"), else the spawn of its "PositionIndex"; none before the player holds a spawn.
std::optional<std::pair<float, float>> RestingMarker(const rooms::Player* local, const Sim::SpawnPositionSpec& spawns) {
  int32_t index = 0;
  if (local == nullptr || !TryGetCustomProperties<int32_t>(local, Protocol::PositionIndex, index))
    return std::nullopt;
  float x = 0, y = 0;
  if (TryGetCustomProperties<float>(local, Protocol::PositionX, x) &&
      TryGetCustomProperties<float>(local, Protocol::PositionY, y) && std::isfinite(x) && std::isfinite(y))
    return std::pair{x, y};
  if (index < 0 || static_cast<size_t>(index) >= spawns.PlayerPositions.size()) return std::nullopt;
  const simkit::FPVector2& at = spawns.PlayerPositions[static_cast<size_t>(index)];
  return std::pair{Krothals::FixedPoint::ToFloat(at.X), Krothals::FixedPoint::ToFloat(at.Y)};
}

}  // namespace

Result Run(const Options& options, const std::function<void(const std::string&)>& line) {
  Result r;
  auto bad = [&](std::string why) {
    r.Error = std::move(why);
    r.BadInput = true;
    return r;
  };
  std::string host;
  uint16_t port = 0;
  if (!rooms::wire::ParseHostPort(options.Relay, host, port)) return bad("--relay: not HOST:PORT: " + options.Relay);
  if (!options.TokenFile.empty()) {
    std::string token, error;
    if (!rooms::wire::ReadTokenFile(options.TokenFile, token, error)) return bad("--token-file: " + error);
  }
  if (auto loaded = Krothals::MatchContent::Load(options.ContentDir); !loaded) return bad(loaded.Error());
  // The flags name the relay in place of the networking settings.
  Krothals::NetworkSettings network = Krothals::MatchContent::Networking();
  network.RelayAddress = options.Relay;
  network.RelayTokenFile = options.TokenFile;
  Krothals::MatchContent::Set(Krothals::MatchContent::Assets(), network);
  const Sim::SpawnPositionSpec* spawns = Krothals::MatchSetup::FindSpawns(Krothals::MatchContent::Assets().get(), kMapPath);
  if (spawns == nullptr) return bad(std::string("content: no spawn list for ") + kMapPath);

  engine::App app;
  Krothals::AddTableResources(app.Resources());
  Krothals::SetUpClient(app);
  Krothals::SetUpMatch(app);
  app.Scenes().LoadScene("Lobby");
  Krothals::UserData::HighestTrophy = options.Trophies;
  Krothals::UserData::UserName = "krothals-match";

  // The online run, once the connection has started it.
  simkit::Runner* runner = nullptr;
  std::optional<int32_t> overTick;
  Sim::FrameInputScript script;
  const auto callback = simkit::Runner::AddGameStartedCallback([&](simkit::Runner& started) {
    if (started.Id()) {  // the offline exercise game: the relay was not reached in time
      if (r.Error.empty()) r.Error = "the relay did not answer in time (the client fell back to an offline game)";
      return;
    }
    runner = &started;
    auto config = Sim::RuntimeConfig::FromByteArray(started.ConfigBytes());
    r.Seed = config ? config.Value().Seed : 0;
    r.Bots = config ? config.Value().AICount : 0;
    r.Players = started.Game().PlayerCount();
    r.LocalSlot = started.LocalSlots().empty() ? -1 : started.LocalSlots().front();
    if (!options.Idle) script = Sim::BuiltInInputs(Sim::GameMode::Solo, r.Seed);
    simkit::Session& session = started.Game();
    started.SubscribePollInput([&session, &script](simkit::InputPoll& poll) {
      Sim::Input input;
      bool repeatable = true;
      if (script) script(static_cast<Sim::Frame&>(session.PredictedFrame()), poll.Player.Slot(), poll.Tick, input, repeatable);
      Sim::Input::Write(*poll.Out, input);
      poll.Repeatable = repeatable;
    });
    session.OnVerifiedTick = [&](int32_t tick, simkit::Frame& verified) {
      auto& frame = static_cast<Sim::Frame&>(verified);
      if (!r.FirstPlayingTick && frame.Global()->GameState == Sim::GameState::Playing) r.FirstPlayingTick = tick;
      if (tick % kChecksumEvery == 0 && !overTick) {
        r.Checksums.push_back({tick, frame.CalculateChecksum()});
        line(fmt::format("tick {} checksum {:016x}", tick, r.Checksums.back().Checksum));
      }
      if (!overTick && Sim::IsMatchOver(frame)) {
        overTick = tick;
        r.Ticks = tick;
        r.Checksum = frame.CalculateChecksum();
        r.EntityCount = frame.EntityCount();
        r.Outcome = Sim::OutcomeOf(frame);
      }
    };
    session.OnDesync = [&](const simkit::DesyncReport& report) {
      if (r.Error.empty()) r.Error = report.Describe();
    };
  });

  std::optional<bool> joined;
  MatchConnection::Instance()->Join([&](bool ok) { joined = ok; });
  std::map<int32_t, int32_t> spawnsSent;  // the master's spawn assignments on their way
  std::optional<std::pair<float, float>> marker;  // the local marker's map position, once placed
  bool markerHandedOver = false;
  using Clock = std::chrono::steady_clock;
  const auto frame = std::chrono::duration_cast<Clock::duration>(std::chrono::duration<double>(kFrameSeconds));
  const auto start = Clock::now();
  auto next = start;
  int linger = -1;
  for (;;) {
    next += frame;
    const auto now = Clock::now();
    if (next > now)
      std::this_thread::sleep_until(next);
    else
      next = now;  // no catching up after a stall
    app.Step(kFrameSeconds);

    MatchConnection* connection = MatchConnection::Instance();
    rooms::Client* client = connection->RealtimeClient();
    if (r.Room.empty() && connection->CurrentRoom() != nullptr) {
      r.Room = connection->CurrentRoom()->Name;
      line("room: " + r.Room);
    }
    // The master hands out the start points while the room counts down (the match screen's part).
    const rooms::Room* room = connection->CurrentRoom();
    if (client != nullptr && runner == nullptr && room != nullptr && client->IsMasterClient() &&
        room->Properties.Get<int32_t>(Protocol::Status) != 2)
      connection->Core()->AssignSpawns(spawnsSent, *spawns);
    else
      spawnsSent.clear();
    // The local marker, as the match screen keeps it while the map is live: once the player holds
    // a spawn, its position goes out every frame; here it rests at the spawn.
    if (client != nullptr && room != nullptr && !joined) {
      if (!marker) marker = RestingMarker(client->LocalPlayer(), *spawns);
      if (marker)
        client->SetPlayerProperties(client->LocalActorNumber(), {{Protocol::PositionX, marker->first},
                                                                 {Protocol::PositionY, marker->second}});
    }
    // The room started: as the match screen does, the local copy is cleared and the position goes
    // once more, so that its echo is what the match reads as the start point.
    if (joined && *joined && !markerHandedOver) {
      markerHandedOver = true;
      if (client != nullptr && marker) {
        client->ForgetLocalPlayerProperties();
        client->SetPlayerProperties(client->LocalActorNumber(), {{Protocol::PositionX, marker->first},
                                                                 {Protocol::PositionY, marker->second}});
      }
    }
    if (joined && !*joined) {
      const auto* core = connection->Core();
      r.Error = "the join failed" + (core && !core->FailReason().empty() ? ": " + core->FailReason() : std::string());
      break;
    }
    if (!r.Error.empty()) break;
    if (connection->Core() != nullptr && connection->Core()->ConnectionLost() && linger < 0) {
      r.Error = "the connection to the relay was lost";
      break;
    }
    if (runner != nullptr && runner->Stopped()) {
      r.Error = "the match stopped: " + runner->StopReason();
      break;
    }
    if (overTick && linger < 0) linger = kLingerFrames;
    if (linger >= 0 && linger-- == 0) break;
    if (std::chrono::duration<double>(Clock::now() - start).count() > kWallCapSeconds) {
      r.Error = "the match did not end in time";
      break;
    }
  }
  simkit::Runner::RemoveGameStartedCallback(callback);
  if (runner != nullptr) runner->Game().OnVerifiedTick = nullptr;
  MatchConnection::Instance()->Cancel();
  simkit::Runner::ShutdownAll();
  return r;
}

}  // namespace relaymatch
