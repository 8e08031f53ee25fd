#pragma once
// krothals-match --relay: one human slot of an online Solo match through krothals-relay. The
// client's MatchConnection joins or creates a room of the account's rank class (from --trophies)
// in a headless App stepped at 60 Hz on the wall clock, the master hands out spawns during the
// countdown, and the run plays the built-in Solo script as this slot's input until the verified
// frame shows the match over.
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "simulation/HeadlessMatch.h"

namespace relaymatch {

struct Options {
  std::string Relay;      // HOST:PORT
  std::string TokenFile;  // empty: no token
  std::string ContentDir;
  int32_t Trophies = 0;   // the account's best trophies (its rank class)
  bool Idle = false;      // stand still instead of the built-in script
};

struct VerifiedChecksum {
  int32_t Tick = 0;
  uint64_t Checksum = 0;
};

struct Result {
  std::string Error;  // empty on success; one line otherwise
  bool BadInput = false;  // the error is about the arguments or the content
  std::string Room;
  int32_t Seed = 0;
  int32_t Players = 0;
  int32_t Bots = 0;
  int32_t LocalSlot = -1;
  int32_t Ticks = 0;  // the verified tick where the match was over
  std::optional<int32_t> FirstPlayingTick;
  uint64_t Checksum = 0;  // of that verified frame
  int32_t EntityCount = 0;
  Sim::MatchOutcome Outcome;
  std::vector<VerifiedChecksum> Checksums;  // every 600th verified tick
};

// Every this many verified ticks a checksum is reported.
inline constexpr int32_t kChecksumEvery = 600;

// `line` hears progress as it comes: the room's name once joined, then each 600th tick's checksum.
Result Run(const Options& options, const std::function<void(const std::string&)>& line);

}  // namespace relaymatch
