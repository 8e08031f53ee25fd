#include "simulation/LocalMatch.h"

#include <string>
#include <utility>

#include "simulation/HeadlessMatch.h"

namespace Sim {

simkit::Result<std::unique_ptr<LocalMatch>> LocalMatch::Create(std::span<const uint8_t> configBytes,
                                                               std::vector<std::vector<uint8_t>> players,
                                                               simkit::KitSettings settings,
                                                               std::shared_ptr<const simkit::AssetDB> assets,
                                                               MatchFactory::ExtraSystems extra) {
  using R = simkit::Result<std::unique_ptr<LocalMatch>>;
  MatchFactory factory(std::move(settings), std::move(extra), std::move(assets));
  auto match = factory.Create(configBytes);
  if (!match) return R::Fail(match.Error());
  // The same limit as a session's: the frames are sized for so many players and bots.
  const int32_t most = match.Value().Game->MaxPlayerCount();
  if (players.size() > static_cast<size_t>(most))
    return R::Fail("players: " + std::to_string(players.size()) + " beyond the match's " + std::to_string(most) +
                   " (at most 22 players and bots together)");
  std::unique_ptr<LocalMatch> local(new LocalMatch());
  local->match_ = std::move(match).Value();
  local->config_ = std::static_pointer_cast<const RuntimeConfig>(local->match_.Context->GameConfig);

  simkit::SessionSettings session;
  session.Start = local->match_.Start;
  for (int32_t slot = 0; slot < static_cast<int32_t>(players.size()); ++slot)
    session.LocalPlayers.push_back(simkit::PlayerRef::FromSlot(slot));
  local->session_ = std::make_unique<simkit::LocalSession>(*local->match_.Context, local->match_.MakeFrame(),
                                                           *local->match_.Game, std::move(session));
  LocalMatch* self = local.get();
  local->session_->OnPollInput = [self](simkit::PlayerRef player, simkit::BitStream& out) {
    Input input;
    if (self->Inputs) self->Inputs(player.Slot(), self->CurrentFrame().Number(), input);
    Input::Write(out, input);
  };
  local->session_->OnGameStarted = [players = std::move(players)](simkit::LocalSession& s) {
    for (int32_t slot = 0; slot < static_cast<int32_t>(players.size()); ++slot)
      s.SendPlayerData(simkit::PlayerRef::FromSlot(slot), players[static_cast<size_t>(slot)]);
  };
  local->session_->Start();
  return R(std::move(local));
}

void LocalMatch::SetScript(FrameInputScript script) {
  Inputs = [this, script = std::move(script)](int32_t slot, int32_t tick, Input& input) {
    bool repeatable = true;
    script(CurrentFrame(), slot, tick, input, repeatable);
  };
}

int64_t LocalMatch::Run(int64_t ticks, bool untilEnd, const std::function<void(int64_t tick)>& onTick) {
  int64_t run = 0;
  while (run < ticks) {
    Step();
    ++run;
    if (onTick) onTick(run);
    if (untilEnd && IsMatchOver(CurrentFrame())) break;
  }
  return run;
}

void LocalMatch::SendPlayerData(int32_t slot, std::vector<uint8_t> bytes) {
  session_->SendPlayerData(simkit::PlayerRef::FromSlot(slot), std::move(bytes));
}

}  // namespace Sim
