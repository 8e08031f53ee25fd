#pragma once
// A match on one machine through the kit's local session, with no views and no snapshots: the
// set-up record as every peer receives it, each human player's record sent when the game starts
// (so the players arrive on tick 1), and each slot's input polled every tick. The headless runner
// plays its plain runs with it, and tests drive players through it.
#include <cstdint>
#include <functional>
#include <memory>
#include <span>
#include <vector>

#include "platform/simkit/AssetDB.h"
#include "platform/simkit/KitSettings.h"
#include "platform/simkit/LocalSession.h"
#include "platform/simkit/Result.h"
#include "platform/simkit/Runner.h"
#include "simulation/HeadlessScripts.h"
#include "simulation/model/Frame.h"
#include "simulation/model/Input.h"
#include "simulation/model/RuntimeConfig.h"
#include "simulation/MatchRuns.h"

namespace Sim {

class LocalMatch {
 public:
  // Fills the input of `slot` for `tick` (the record starts empty: every button up).
  using InputSource = std::function<void(int32_t slot, int32_t tick, Input& input)>;

  // `players[i]` is the encoded RuntimePlayer of slot i; every slot is a local human; `extra`
  // systems are appended to the list (tests). An error for a set-up record that does not decode or
  // does not fit the content.
  static simkit::Result<std::unique_ptr<LocalMatch>> Create(std::span<const uint8_t> configBytes,
                                                            std::vector<std::vector<uint8_t>> players,
                                                            simkit::KitSettings settings,
                                                            std::shared_ptr<const simkit::AssetDB> assets,
                                                            MatchFactory::ExtraSystems extra = {});
  LocalMatch(const LocalMatch&) = delete;
  LocalMatch& operator=(const LocalMatch&) = delete;

  // None: every slot idles.
  InputSource Inputs;

  // Polls `script` for every slot with the current frame (the newest: every tick is verified as
  // it is simulated); replaces Inputs.
  void SetScript(FrameInputScript script);

  // One tick.
  void Step() { session_->Step(); }
  // Steps `ticks` ticks or, with `untilEnd`, until the match is over (IsMatchOver), whichever
  // comes first, calling `onTick` with the tick's number after each; returns the ticks run.
  int64_t Run(int64_t ticks, bool untilEnd, const std::function<void(int64_t tick)>& onTick = {});
  // A record for `slot`, taking effect on the next tick (a second body is never made for it).
  void SendPlayerData(int32_t slot, std::vector<uint8_t> bytes);
  Frame& CurrentFrame() { return static_cast<Frame&>(session_->VerifiedFrame()); }
  const RuntimeConfig& Config() const { return *config_; }
  simkit::LocalSession& Session() { return *session_; }

 private:
  LocalMatch() = default;

  simkit::MatchFactory::Match match_;
  std::shared_ptr<const RuntimeConfig> config_;
  std::unique_ptr<simkit::LocalSession> session_;
};

}  // namespace Sim
